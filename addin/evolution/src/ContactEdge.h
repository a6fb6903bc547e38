#ifndef ORVANE_CONTACT_EDGE_H
#define ORVANE_CONTACT_EDGE_H

/* Where the module's two halves meet for Evolution's contact and contact
 * list editors: Evolution's side finds them and reads them, the add-in's
 * side follows each as an inspector. Texts are Evolution's bytes,
 * allocated with g_malloc. */

#ifdef __cplusplus
extern "C" {
#endif

/* What a contact editor shows now. */
typedef struct OrvaneContactState {
    int isList;    /* a contact list's editor */
    int isNew;     /* a contact not saved yet */
    char* bookUid; /* its address book's UID, else NULL */
    char* uid;     /* its UID there, else NULL */
    char* fullName;
    char* fileAs;
    char* givenName;
    char* familyName;
    char* emails[3];
    char* emailTypes[3];
    char* caption; /* the editor window's title */
} OrvaneContactState;

/* Evolution's side. Reading a contact editor makes it take the values out
 * of its fields, which it must not be asked for while it fills them in:
 * the add-in's side reads only when Evolution's side hands it a fresh
 * editor or tells it was edited, both from an idle callback of its own. */
void orvane_contact_editor_read(void* editor_object, OrvaneContactState* state);
void orvane_contact_state_clear(OrvaneContactState* state);

/* The add-in's side. */
void* orvane_contact_inspector_new(void* editor);
void orvane_contact_inspector_edited(void* inspector);
void orvane_contact_inspector_saved(void* inspector);
void orvane_contact_inspector_active(void* inspector, int active);
void orvane_contact_inspector_closed(void* inspector);

/* Registers the module's types and hooks for contact editors. */
void orvane_contacts_load(void* type_module);

#ifdef __cplusplus
}
#endif

#endif
