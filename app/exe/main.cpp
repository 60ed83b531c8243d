#include <wx/app.h>

#include "app/shell/zirazeapp.h"
#include "platform/session.h"

wxIMPLEMENT_APP_NO_MAIN(ZirazeApp);

int main(int argc, char** argv) {
    PreferX11Backend();
    return wxEntry(argc, argv);
}
