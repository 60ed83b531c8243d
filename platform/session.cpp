/*
 * Sets GDK_BACKEND to x11, replacing a value already there.
 */
#include "platform/session.h"

#include <cstdlib>

void PreferX11Backend() {
    ::setenv("GDK_BACKEND", "x11", 1);
}
