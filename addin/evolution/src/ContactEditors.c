/* Evolution's contact and contact list editors, followed for the add-in's
 * half (ContactEdge.h). Evolution installs no headers of its editors, so
 * they are found at run time: each editor window being mapped is matched
 * against Evolution's list of open editors (eab_editor_get_all_editors and
 * eab_editor_get_window of its contact editor library, already loaded by
 * its address book module), and what an editor holds is read through the
 * GObject properties and signals its type registers. Whatever is missing
 * from an Evolution of another version is simply not followed. */

#include "ContactEdge.h"

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <libebook-contacts/libebook-contacts.h>
#include <libedataserver/libedataserver.h>
#include <string.h>

#define EDITOR_TYPE "EABEditor"
#define LIST_EDITOR_TYPE "EContactListEditor"
#define EDITOR_LIBRARY "libecontacteditor.so.0"
#define FOLLOWER_KEY "orvane-contact-follower"

typedef GSList* (*AllEditorsFunction)(void);
typedef GtkWindow* (*EditorWindowFunction)(gpointer editor);

static AllEditorsFunction all_editors = NULL;
static EditorWindowFunction editor_window = NULL;

/* Looked up in the library only once the address book module has loaded
 * it: nothing is ever loaded for it. */
static gboolean editor_functions(void) {
    void* library;
    void* symbol;
    if (all_editors != NULL && editor_window != NULL) {
        return TRUE;
    }
    library = dlopen(EDITOR_LIBRARY, RTLD_LAZY | RTLD_NOLOAD);
    if (library == NULL) {
        return FALSE;
    }
    symbol = dlsym(library, "eab_editor_get_all_editors");
    memcpy(&all_editors, &symbol, sizeof(symbol));
    symbol = dlsym(library, "eab_editor_get_window");
    memcpy(&editor_window, &symbol, sizeof(symbol));
    /* The handle stays open: the functions are used as long as the module. */
    return all_editors != NULL && editor_window != NULL;
}

/* ---- reading an editor ---- */

static GParamSpec* readable(GObject* object, const char* name, GType type) {
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
    if (spec == NULL || (spec->flags & G_PARAM_READABLE) == 0 ||
        !g_type_is_a(spec->value_type, type)) {
        return NULL;
    }
    return spec;
}

static gboolean read_boolean(GObject* object, const char* name) {
    gboolean value = FALSE;
    if (readable(object, name, G_TYPE_BOOLEAN) != NULL) {
        g_object_get(object, name, &value, NULL);
    }
    return value;
}

/* A reference to the object the property holds, of the type, else NULL. */
static gpointer read_object(GObject* object, const char* name, GType type) {
    GParamSpec* spec = readable(object, name, G_TYPE_OBJECT);
    GObject* value = NULL;
    if (spec == NULL) {
        return NULL;
    }
    g_object_get(object, name, &value, NULL);
    if (value != NULL && !G_TYPE_CHECK_INSTANCE_TYPE(value, type)) {
        g_clear_object(&value);
    }
    return value;
}

static void read_book(GObject* editor, OrvaneContactState* state) {
    static const char* const names[] = {"source-client", "client"};
    size_t i;
    for (i = 0; i < G_N_ELEMENTS(names) && state->bookUid == NULL; ++i) {
        EClient* client = read_object(editor, names[i], E_TYPE_CLIENT);
        if (client != NULL) {
            ESource* source = e_client_get_source(client);
            state->bookUid = source != NULL ? g_strdup(e_source_get_uid(source)) : NULL;
            g_object_unref(client);
        }
    }
}

static void read_emails(EContact* contact, OrvaneContactState* state) {
    GList* attributes = e_contact_get_attributes(contact, E_CONTACT_EMAIL);
    GList* link;
    size_t i = 0;
    for (link = attributes; link != NULL && i < G_N_ELEMENTS(state->emails); link = link->next) {
        EVCardAttribute* attribute = link->data;
        GList* types = e_vcard_attribute_get_param(attribute, EVC_TYPE);
        state->emails[i] = e_vcard_attribute_get_value(attribute);
        state->emailTypes[i] = types != NULL ? g_strdup(types->data) : NULL;
        ++i;
    }
    g_list_free_full(attributes, (GDestroyNotify)e_vcard_attribute_free);
}

void orvane_contact_editor_read(void* editor_object, OrvaneContactState* state) {
    GObject* editor = editor_object;
    GType list_type = g_type_from_name(LIST_EDITOR_TYPE);
    GtkWindow* window;
    EContact* contact;
    memset(state, 0, sizeof(*state));
    state->isList = list_type != 0 && G_TYPE_CHECK_INSTANCE_TYPE(editor, list_type);
    state->isNew = read_boolean(editor, "is-new-contact") || read_boolean(editor, "is-new-list");
    window = editor_functions() ? editor_window(editor) : NULL;
    if (window != NULL && GTK_IS_WINDOW(window)) {
        state->caption = g_strdup(gtk_window_get_title(window));
    }
    read_book(editor, state);
    contact = read_object(editor, "contact", E_TYPE_CONTACT);
    if (contact == NULL) {
        return;
    }
    state->isList = state->isList || e_contact_get(contact, E_CONTACT_IS_LIST) != NULL;
    state->uid = e_contact_get(contact, E_CONTACT_UID);
    state->fullName = e_contact_get(contact, E_CONTACT_FULL_NAME);
    state->fileAs = e_contact_get(contact, E_CONTACT_FILE_AS);
    state->givenName = e_contact_get(contact, E_CONTACT_GIVEN_NAME);
    state->familyName = e_contact_get(contact, E_CONTACT_FAMILY_NAME);
    read_emails(contact, state);
    g_object_unref(contact);
}

void orvane_contact_state_clear(OrvaneContactState* state) {
    size_t i;
    g_free(state->bookUid);
    g_free(state->uid);
    g_free(state->fullName);
    g_free(state->fileAs);
    g_free(state->givenName);
    g_free(state->familyName);
    for (i = 0; i < G_N_ELEMENTS(state->emails); ++i) {
        g_free(state->emails[i]);
        g_free(state->emailTypes[i]);
    }
    g_free(state->caption);
    memset(state, 0, sizeof(*state));
}

/* ---- following an editor ---- */

/* One editor followed: owned by the editor (its data), so it goes with it;
 * ended when its window goes, the editor closes or it is saved. */
typedef struct {
    GObject parent;
    GObject* editor;
    GtkWidget* window;
    void* inspector;
    guint refresh;
    gboolean ended;
} OrvaneContactFollower;
typedef struct {
    GObjectClass parent_class;
} OrvaneContactFollowerClass;

G_DEFINE_DYNAMIC_TYPE(OrvaneContactFollower, orvane_contact_follower, G_TYPE_OBJECT)

/* Every follower not ended, to find the one whose window was edited in. */
static GSList* followers = NULL;

static void follower_end(OrvaneContactFollower* self) {
    void* inspector = self->inspector;
    if (self->ended) {
        return;
    }
    self->ended = TRUE;
    self->inspector = NULL;
    followers = g_slist_remove(followers, self);
    if (self->refresh != 0) {
        g_source_remove(self->refresh);
        self->refresh = 0;
    }
    if (inspector != NULL) {
        orvane_contact_inspector_closed(inspector);
    }
}

/* The editor is read only here, once the main loop has nothing else to do:
 * never while Evolution fills in its fields. The first read opens it for
 * the add-in. */
static gboolean follower_refresh(gpointer data) {
    OrvaneContactFollower* self = data;
    self->refresh = 0;
    if (self->ended || self->editor == NULL) {
        return G_SOURCE_REMOVE;
    }
    if (self->inspector == NULL) {
        self->inspector = orvane_contact_inspector_new(self->editor);
    } else {
        orvane_contact_inspector_edited(self->inspector);
    }
    return G_SOURCE_REMOVE;
}

static void follower_schedule(OrvaneContactFollower* self) {
    if (!self->ended && self->refresh == 0) {
        self->refresh = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, follower_refresh,
                                        g_object_ref(self), g_object_unref);
    }
}

static void window_active(GObject* window, GParamSpec* spec, OrvaneContactFollower* self) {
    (void)spec;
    if (!self->ended && self->inspector != NULL) {
        orvane_contact_inspector_active(self->inspector, gtk_window_is_active(GTK_WINDOW(window)));
    }
}

static void window_destroyed(GtkWidget* window, OrvaneContactFollower* self) {
    (void)window;
    follower_end(self);
}

static void contact_replaced(GObject* editor, GParamSpec* spec, OrvaneContactFollower* self) {
    (void)editor;
    (void)spec;
    follower_schedule(self);
}

/* "contact-added" and "contact-modified": the save done, or failed with
 * the error given. */
static void contact_saved(GObject* editor, gpointer error, gpointer contact,
                          OrvaneContactFollower* self) {
    (void)editor;
    (void)contact;
    if (error == NULL && !self->ended && self->inspector != NULL) {
        orvane_contact_inspector_saved(self->inspector);
    }
}

static void editor_closed(GObject* editor, OrvaneContactFollower* self) {
    (void)editor;
    follower_end(self);
}

/* Connects the handler when the editor's type has the signal with the
 * parameters the handler takes: pointers, returning nothing. */
static void follow_signal(OrvaneContactFollower* self, const char* name, guint params,
                          GCallback handler) {
    guint id = g_signal_lookup(name, G_OBJECT_TYPE(self->editor));
    GSignalQuery query;
    guint i;
    if (id == 0) {
        return;
    }
    g_signal_query(id, &query);
    if (query.n_params != params || G_TYPE_FUNDAMENTAL(query.return_type) != G_TYPE_NONE) {
        return;
    }
    for (i = 0; i < query.n_params; ++i) {
        GType type = G_TYPE_FUNDAMENTAL(query.param_types[i] & ~G_SIGNAL_TYPE_STATIC_SCOPE);
        if (type != G_TYPE_POINTER && type != G_TYPE_BOXED && type != G_TYPE_OBJECT) {
            return;
        }
    }
    g_signal_connect_object(self->editor, name, handler, self, 0);
}

static void follower_forget(gpointer data) {
    follower_end(data);
    g_object_unref(data);
}

static void install_edit_hooks(void);

static void follow(GObject* editor, GtkWidget* window) {
    OrvaneContactFollower* self = g_object_new(orvane_contact_follower_get_type(), NULL);
    self->editor = editor;
    self->window = window;
    g_object_add_weak_pointer(G_OBJECT(window), (gpointer*)&self->window);
    g_object_set_data_full(editor, FOLLOWER_KEY, self, follower_forget);
    followers = g_slist_prepend(followers, self);
    install_edit_hooks();
    g_signal_connect_object(window, "notify::is-active", G_CALLBACK(window_active), self, 0);
    g_signal_connect_object(window, "destroy", G_CALLBACK(window_destroyed), self, 0);
    if (readable(editor, "contact", E_TYPE_CONTACT) != NULL) {
        g_signal_connect_object(editor, "notify::contact", G_CALLBACK(contact_replaced), self, 0);
    }
    follow_signal(self, "contact-added", 2, G_CALLBACK(contact_saved));
    follow_signal(self, "contact-modified", 2, G_CALLBACK(contact_saved));
    follow_signal(self, "editor-closed", 0, G_CALLBACK(editor_closed));
    follower_schedule(self);
}

static void orvane_contact_follower_finalize(GObject* object) {
    OrvaneContactFollower* self = (OrvaneContactFollower*)object;
    if (self->window != NULL) {
        g_object_remove_weak_pointer(G_OBJECT(self->window), (gpointer*)&self->window);
    }
    G_OBJECT_CLASS(orvane_contact_follower_parent_class)->finalize(object);
}

static void orvane_contact_follower_class_init(OrvaneContactFollowerClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = orvane_contact_follower_finalize;
}

static void orvane_contact_follower_class_finalize(OrvaneContactFollowerClass* klass) {
    (void)klass;
}

static void orvane_contact_follower_init(OrvaneContactFollower* self) {
    self->editor = NULL;
    self->window = NULL;
    self->inspector = NULL;
    self->refresh = 0;
    self->ended = FALSE;
}

/* ---- finding editors and their edits ---- */

static gpointer instance_of(guint n_params, const GValue* params) {
    return n_params > 0 && G_VALUE_HOLDS_OBJECT(&params[0]) ? g_value_get_object(&params[0]) : NULL;
}

/* A field of an editor's window changed (typed into, a type chosen): the
 * editor is read again once Evolution is done with it. */
static gboolean field_changed(GSignalInvocationHint* hint, guint n_params, const GValue* params,
                              gpointer data) {
    gpointer instance = instance_of(n_params, params);
    GtkWidget* top;
    GSList* link;
    (void)hint;
    (void)data;
    if (followers == NULL || instance == NULL || !GTK_IS_WIDGET(instance)) {
        return TRUE;
    }
    top = gtk_widget_get_toplevel(GTK_WIDGET(instance));
    for (link = followers; link != NULL; link = link->next) {
        OrvaneContactFollower* follower = link->data;
        if (follower->window == top) {
            follower_schedule(follower);
        }
    }
    return TRUE;
}

/* The type is loaded for good first: its signals exist only then. */
static void add_hook(const char* name, GType type, GSignalEmissionHook hook) {
    guint id;
    GSignalQuery query;
    if (G_TYPE_IS_INTERFACE(type)) {
        g_type_default_interface_ref(type);
    } else {
        g_type_class_ref(type);
    }
    id = g_signal_lookup(name, type);
    if (id == 0) {
        return;
    }
    g_signal_query(id, &query);
    if ((query.signal_flags & G_SIGNAL_NO_HOOKS) == 0) {
        g_signal_add_emission_hook(id, 0, hook, NULL, NULL);
    }
}

/* The fields of an editor are made as it needs them (another e-mail
 * address, say): their changes are caught where every field's is. */
static void install_edit_hooks(void) {
    static gboolean installed = FALSE;
    if (installed) {
        return;
    }
    installed = TRUE;
    add_hook("changed", GTK_TYPE_EDITABLE, field_changed);
    add_hook("changed", GTK_TYPE_COMBO_BOX, field_changed);
}

/* A top-level window being shown: when it is a contact editor's, that
 * editor is followed from now on. */
static gboolean window_mapped(GSignalInvocationHint* hint, guint n_params, const GValue* params,
                              gpointer data) {
    gpointer instance = instance_of(n_params, params);
    GType editor_type;
    GSList* link;
    (void)hint;
    (void)data;
    if (instance == NULL || !GTK_IS_WINDOW(instance) ||
        gtk_window_get_window_type(GTK_WINDOW(instance)) != GTK_WINDOW_TOPLEVEL) {
        return TRUE;
    }
    editor_type = g_type_from_name(EDITOR_TYPE);
    if (editor_type == 0 || !editor_functions()) {
        return TRUE;
    }
    for (link = all_editors(); link != NULL; link = link->next) {
        GObject* editor = link->data;
        if (editor != NULL && G_TYPE_CHECK_INSTANCE_TYPE(editor, editor_type) &&
            g_object_get_data(editor, FOLLOWER_KEY) == NULL &&
            (gpointer)editor_window(editor) == instance) {
            follow(editor, GTK_WIDGET(instance));
        }
    }
    return TRUE;
}

void orvane_contacts_load(void* type_module) {
    orvane_contact_follower_register_type(G_TYPE_MODULE(type_module));
    add_hook("map", GTK_TYPE_WIDGET, window_mapped);
}
