/*
 * Looks the title up in the message catalogue at each call.
 */
#include "ui/common/message_caption.h"

#include <wx/intl.h>

wxString MessageCaption() {
    return _("Parlance");
}
