// The add-in class: connection builds the "Trevalo" menu in the code window's
// right-click menu and binds one event sink to each of its twenty items;
// disconnection removes the menu.
#pragma once

#include <memory>

namespace trevalo {

class VBE;
class CommandBarEvents;

class VBIDEAddIn {
 public:
  VBIDEAddIn();
  ~VBIDEAddIn();
  VBIDEAddIn(const VBIDEAddIn&) = delete;
  VBIDEAddIn& operator=(const VBIDEAddIn&) = delete;

  // Only `application` (the editor) is used.
  void AddinInstance_OnConnection(VBE* application, int connect_mode = 0,
                                  void* addin_inst = nullptr, void* custom = nullptr);
  void AddinInstance_OnDisconnection(int remove_mode = 0, void* custom = nullptr);

 private:
  // The event sinks, in their declaration order.
  std::shared_ptr<CommandBarEvents> CntM01, CntM02, CntM03, CntM04, CntM05, CntM06, CntM07,
      CntM08, CntM09;
  std::shared_ptr<CommandBarEvents> CntS01, CntS02, CntS03, CntS04, CntS05, CntS06, CntS07,
      CntS08, CntS09, CntS10;
  std::shared_ptr<CommandBarEvents> CntM10;
};

// Live add-in objects (for the library's unload check).
long LiveAddInObjects();

}  // namespace trevalo
