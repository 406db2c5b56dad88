#pragma once

#include "core/records/MedicRules.h"

// When the medic window saves a record and when it asks first: the four flags
// its rules share (navigator-initiated, post-by-Save, sites check suppressed,
// delete-in-progress) and the decisions that read them. Knows no widgets and
// no data sets; the window tells it what happened and asks what to do.
class MedicWorkflow
{
public:
    enum class NavigatorButton { Insert, Edit, Save, Other };

    // The window is shown: an earlier navigator press no longer counts.
    void shown();
    // A press of the medic navigator, before the button acts and after it;
    // `editing` is whether the record is in edit or insert afterwards.
    void navigatorPressing(NavigatorButton button);
    void navigatorPressed(NavigatorButton button, bool editing);
    // The window puts the record back into edit after one of its own saves.
    void reEditingAfterOwnSave();
    // The record has gone into edit or insert: true when the user must be
    // asked to confirm it. A navigator press or the window's own re-edit
    // spares the question once.
    bool asksEditConfirmation();

    // The checks before a save, with this save's flags (the input's own flag
    // fields are ignored). Ends the save attempt.
    MedicRules::SaveCheck checkBeforeSave(MedicRules::SaveInput input);
    // The save attempt ended before the checks (the site list refused its save).
    void saveAbandoned();

    // Leaving a changed medic number saves at once, without the site check.
    void numberFieldSaveStarting();
    void numberFieldSaveEnded();

    void deleteStarting();
    void deleteEnded();
    // Before the window moves to another record: false to refuse the move,
    // when a saved medic has no site and no delete is under way. A delete's
    // pass is spent by the first check after it.
    bool mayLeaveRecord(bool savedMedicWithoutSites);

    bool navigatorInitiated() const { return m_navigatorInitiated; }
    bool postBySave() const { return m_postBySave; }
    bool sitesCheckSuppressed() const { return m_sitesCheckSuppressed; }
    bool deleteInProgress() const { return m_deleteInProgress; }

private:
    bool m_navigatorInitiated = false;
    bool m_postBySave = false;
    bool m_sitesCheckSuppressed = false;
    bool m_deleteInProgress = false;
};
