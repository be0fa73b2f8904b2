#pragma once

namespace stilbrook {

/// Makes the wizard's page forms creatable by name for the session factory.
void RegisterWizardPages();

}  // namespace stilbrook
