#pragma once

namespace stilbrook {

/// Where a logon form is shown: configuring a stored logon, alone as the
/// logon window, as one tab of the two-server logon dialog, or embedded
/// where only its fields count.
enum class TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

}  // namespace stilbrook
