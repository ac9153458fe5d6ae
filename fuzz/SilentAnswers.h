#pragma once
// The message service of the fuzz targets: every message and question answered without a window.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

namespace fuzzsupport {

// Answers every message and question without a window and keeps nothing.
class SilentAnswers : public ui::MessageService {
 public:
  ui::Button Ask(const ui::Question& q) override {
    return q.buttons.Empty() ? ui::Button::OK : q.buttons.List().front();
  }
  std::string OpenFile(const ui::FileRequest&) override { return ""; }
  std::string SaveFile(const ui::FileRequest&) override { return ""; }
  std::string PickFolder(const std::string&, const std::string&) override { return ""; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  bool PrintDialog(ui::PrintSettings&) override { return false; }
  ui::ModalResult ShowModal(ui::Form&) override { return ui::ModalResult::Cancel; }
  std::vector<std::string> OpenFiles(const ui::FileRequest&) override { return {}; }
  std::optional<ui::FontSpec> ChooseFont(const ui::FontSpec&) override { return std::nullopt; }
  void FindText(const ui::FindRequest&, const std::function<void(const ui::FindStep&)>&) override {}
  std::string ChooseProgram(const std::string&, bool) override { return ""; }
};

}  // namespace fuzzsupport
