#ifndef ORVANE_COMP_EDITOR_EDGE_H
#define ORVANE_COMP_EDITOR_EDGE_H

/* Where the module's two halves meet for Evolution's event editor (an
 * appointment or meeting in its own window): Evolution's side reads the
 * editor and tells of its events, the add-in's side follows it as an
 * inspector. Texts handed across are Evolution's bytes, allocated with
 * g_malloc. */

#ifdef __cplusplus
extern "C" {
#endif

/* What an event editor shows now. */
typedef struct OrvaneAppointmentState {
    int saved;          /* the event is in a calendar: not the editor of a new one */
    int meeting;        /* it has, or is being given, attendees */
    char* uid;          /* its UID; NULL when it has none */
    char* recurrenceId; /* the occurrence's RECURRENCE-ID; NULL for the whole event */
    char* summary;      /* the summary as typed in the editor */
    char* title;        /* the window's title */
} OrvaneAppointmentState;

/* Evolution's side. */
void orvane_comp_editor_register_type(void* type_module);
void orvane_comp_editor_read(void* editor_object, OrvaneAppointmentState* state);
void orvane_comp_editor_state_clear(OrvaneAppointmentState* state);
/* Announces the attachments being read from an attachment view (every one
 * of its store when all is set, else those selected) when the view is the
 * attachments page of an event editor; nothing for any other view. */
void orvane_comp_editor_attachments_read(void* view_object, int all);

/* The add-in's side. */
void* orvane_appointment_inspector_new(void* editor);
void orvane_appointment_summary_changed(void* inspector);
void orvane_appointment_saved(void* inspector);
void orvane_appointment_sent(void* inspector);
void orvane_appointment_active(void* inspector, int active);
void orvane_appointment_closed(void* inspector);
void orvane_appointment_attachment_read(void* inspector, const char* fileName,
                                        const char* displayName);

#ifdef __cplusplus
}
#endif

#endif
