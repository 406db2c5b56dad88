#include "core/records/MedicWorkflow.h"

void MedicWorkflow::shown()
{
    m_navigatorInitiated = false;
}

void MedicWorkflow::navigatorPressing(NavigatorButton button)
{
    if (button == NavigatorButton::Insert || button == NavigatorButton::Edit)
        m_navigatorInitiated = true;
    else if (button == NavigatorButton::Save)
        m_postBySave = true;
}

void MedicWorkflow::navigatorPressed(NavigatorButton button, bool editing)
{
    if (button == NavigatorButton::Save)
        m_postBySave = false;
    // A press that did not change the state leaves no flag behind.
    if ((button == NavigatorButton::Insert || button == NavigatorButton::Edit) && !editing)
        m_navigatorInitiated = false;
}

void MedicWorkflow::reEditingAfterOwnSave()
{
    m_navigatorInitiated = true;
}

bool MedicWorkflow::asksEditConfirmation()
{
    if (!m_navigatorInitiated)
        return true;
    m_navigatorInitiated = false;
    return false;
}

MedicRules::SaveCheck MedicWorkflow::checkBeforeSave(MedicRules::SaveInput input)
{
    input.postBySave = m_postBySave;
    input.sitesCheckSuppressed = m_sitesCheckSuppressed;
    const MedicRules::SaveCheck check = MedicRules::checkBeforeSave(input);
    m_sitesCheckSuppressed = check.sitesCheckSuppressed;
    m_postBySave = false;
    return check;
}

void MedicWorkflow::saveAbandoned()
{
    m_postBySave = false;
}

void MedicWorkflow::numberFieldSaveStarting()
{
    m_sitesCheckSuppressed = true;
}

void MedicWorkflow::numberFieldSaveEnded()
{
    m_sitesCheckSuppressed = false;
}

void MedicWorkflow::deleteStarting()
{
    m_deleteInProgress = true;
}

void MedicWorkflow::deleteEnded()
{
    m_deleteInProgress = false;
}

bool MedicWorkflow::mayLeaveRecord(bool savedMedicWithoutSites)
{
    const bool refused = !m_deleteInProgress && savedMedicWithoutSites;
    m_deleteInProgress = false;
    return !refused;
}
