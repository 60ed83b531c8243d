// A toolkit window drawn by the program has GTK's generic accessible: a nameless panel without
// actions. GTK chooses the accessible type per widget class, and every custom-drawn wx window
// shares one class, so the class's get_accessible is wrapped: windows marked as buttons get an
// accessible of our own type (a push button implementing AtkAction), all others GTK's.
#include "platform/accessible_button.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <map>

namespace {

// Both keys name data attached to the widget itself, so the accessible and the press callback can
// be found from the widget alone.
constexpr char kAccessibleKey[] = "parlance-button-accessible";
constexpr char kPressKey[] = "parlance-button-press";
constexpr char kActionName[] = "click";

// Adds no fields of its own. The GTK parent must stay the first member, because GObject casts one
// pointer between the two types.
struct ButtonAccessible {
    GtkWidgetAccessible parent;
};
struct ButtonAccessibleClass {
    GtkWidgetAccessibleClass parent_class;
};

GType ButtonAccessibleType();

// Idle callback queued by DoAction. It gives back the widget reference taken there and returns
// G_SOURCE_REMOVE, so one request runs the press at most once.
gboolean RunPress(gpointer data) {
    auto* widget = static_cast<GtkWidget*>(data);
    auto* press =
        static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(widget), kPressKey));
    // The window may have been destroyed between the request and this idle turn; the reference
    // keeps its memory valid, but an unrealized widget must not be pressed.
    if (press && gtk_widget_get_realized(widget)) (*press)();
    g_object_unref(widget);
    return G_SOURCE_REMOVE;
}

// Handles the single action, index 0, and refuses it for a hidden or disabled widget or once
// DropAccessible has detached the widget. TRUE means that the press was queued, not that it has
// run.
gboolean DoAction(AtkAction* action, gint i) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
    if (i != 0 || !widget || !gtk_widget_is_sensitive(widget) || !gtk_widget_get_visible(widget))
        return FALSE;
    // The reader waits for the answer: a command that opens a dialog must run after it.
    g_idle_add(RunPress, g_object_ref(widget));
    return TRUE;
}

gint ActionCount(AtkAction*) {
    return 1;
}

const gchar* ActionName(AtkAction*, gint i) {
    return i == 0 ? kActionName : nullptr;
}

const gchar* ActionLocalizedName(AtkAction*, gint i) {
    return i == 0 ? kActionName : nullptr;
}

void InitActionInterface(gpointer data, gpointer) {
    auto* iface = static_cast<AtkActionIface*>(data);
    iface->do_action = DoAction;
    iface->get_n_actions = ActionCount;
    iface->get_name = ActionName;
    iface->get_localized_name = ActionLocalizedName;
}

void InitButtonAccessibleClass(gpointer, gpointer) {}
void InitButtonAccessible(GTypeInstance*, gpointer) {}

GType ButtonAccessibleType() {
    // A type name can be registered only once in a process, so the id is kept for later calls.
    static GType type = 0;
    if (type == 0) {
        GTypeInfo info{};
        info.class_size = sizeof(ButtonAccessibleClass);
        info.class_init = InitButtonAccessibleClass;
        info.instance_size = sizeof(ButtonAccessible);
        info.instance_init = InitButtonAccessible;
        type = g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "ParlanceButtonAccessible", &info,
                                      GTypeFlags(0));
        GInterfaceInfo action{};
        action.interface_init = InitActionInterface;
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
    }
    return type;
}

using GetAccessibleFn = AtkObject* (*)(GtkWidget*);

// Maps each wrapped widget class to the getter it had before, which GetAccessible uses for widgets
// not marked as buttons.
std::map<GType, GetAccessibleFn>& OriginalGetters() {
    static std::map<GType, GetAccessibleFn> getters;
    return getters;
}

// Serves every widget of a wrapped class: the attached accessible if there is one, otherwise the
// result of the getter that was replaced.
AtkObject* GetAccessible(GtkWidget* widget) {
    if (auto* ours = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(widget), kAccessibleKey)))
        return ours;
    // The nearest class whose getter was replaced holds the one to call for the others.
    for (GType type = G_TYPE_FROM_INSTANCE(widget); type; type = g_type_parent(type)) {
        auto found = OriginalGetters().find(type);
        if (found != OriginalGetters().end()) return found->second(widget);
    }
    return nullptr;
}

void WrapClassGetter(GtkWidget* widget) {
    const GType type = G_TYPE_FROM_INSTANCE(widget);
    auto* cls = GTK_WIDGET_GET_CLASS(widget);
    // A subclass starts with a copy of its parent's class structure, so it may already hold
    // GetAccessible. Saving that as the original would make GetAccessible call itself without end.
    if (cls->get_accessible == GetAccessible) return;
    OriginalGetters()[type] = cls->get_accessible;
    cls->get_accessible = GetAccessible;
}

// Stealing the pointer first makes a repeated "destroy" signal harmless and sends later lookups to
// the original getter.
void DropAccessible(GtkWidget* widget, gpointer) {
    auto* accessible = g_object_steal_data(G_OBJECT(widget), kAccessibleKey);
    if (!accessible) return;
    // A screen reader may still hold a reference to the accessible; with its widget cleared,
    // DoAction answers FALSE instead of touching a destroyed widget.
    gtk_accessible_set_widget(GTK_ACCESSIBLE(accessible), nullptr);
    g_object_unref(accessible);
}

void DeletePress(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void ExposeAsButton(void* handle, const std::string& name, std::function<void()> press) {
    auto* widget = GTK_WIDGET(handle);
    if (!widget) return;
    WrapClassGetter(widget);
    // Calling again for the same widget replaces the callback, and GObject frees the earlier one
    // through DeletePress.
    g_object_set_data_full(G_OBJECT(widget), kPressKey, new std::function<void()>(std::move(press)),
                           DeletePress);
    // The accessible is made once per widget and reused, so later calls only renew its role and
    // name. The widget's data holds the one reference, which DropAccessible releases.
    if (!g_object_get_data(G_OBJECT(widget), kAccessibleKey)) {
        auto* accessible =
            ATK_OBJECT(g_object_new(ButtonAccessibleType(), "widget", widget, nullptr));
        atk_object_initialize(accessible, widget);
        g_object_set_data(G_OBJECT(widget), kAccessibleKey, accessible);
        g_signal_connect(widget, "destroy", G_CALLBACK(DropAccessible), nullptr);
    }
    auto* accessible = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(widget), kAccessibleKey));
    atk_object_set_role(accessible, ATK_ROLE_PUSH_BUTTON);
    atk_object_set_name(accessible, name.c_str());
}

// Changes the accessible the widget already provides instead of attaching one: the chosen value
// becomes its name and the label its description.
void ExposeAsComboBox(void* handle, const std::string& label, const std::string& chosen) {
    auto* widget = GTK_WIDGET(handle);
    if (!widget) return;
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (!accessible) return;
    atk_object_set_role(accessible, ATK_ROLE_COMBO_BOX);
    atk_object_set_name(accessible, chosen.c_str());
    atk_object_set_description(accessible, label.c_str());
}
