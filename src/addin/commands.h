// The Click handlers of the menu items and the run-all order.
#pragma once

#include <string>

namespace trevalo {

class CommandBarControl;

// Runs the ten formatting passes in their fixed order on (name, line).
void qv_RunAll(const std::string& name, long line);

// The menu's handlers; none reads or sets its arguments.
#define TREVALO_HANDLER(sink) \
  void sink##_Click(CommandBarControl& ctrl, bool& handled, bool& cancel_default)
TREVALO_HANDLER(CntM01);
TREVALO_HANDLER(CntM02);
TREVALO_HANDLER(CntM03);
TREVALO_HANDLER(CntM04);
TREVALO_HANDLER(CntM05);
TREVALO_HANDLER(CntM06);
TREVALO_HANDLER(CntM07);
TREVALO_HANDLER(CntM08);
TREVALO_HANDLER(CntM09);
TREVALO_HANDLER(CntM10);
TREVALO_HANDLER(CntS01);
TREVALO_HANDLER(CntS02);
TREVALO_HANDLER(CntS03);
TREVALO_HANDLER(CntS04);
TREVALO_HANDLER(CntS05);
TREVALO_HANDLER(CntS06);
TREVALO_HANDLER(CntS07);
TREVALO_HANDLER(CntS08);
TREVALO_HANDLER(CntS09);
TREVALO_HANDLER(CntS10);
#undef TREVALO_HANDLER

}  // namespace trevalo
