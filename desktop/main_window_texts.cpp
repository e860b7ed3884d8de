/*
 * Builds the main window's caption and platform label, using the database's system items whenever
 * the given platform label is empty, and the greeting shown to the signed-in user.
 */
#include "desktop/main_window_texts.h"

namespace vx {

CaptionAndLabel ComposeCaptionAndLabel(
    const std::string& systemName, const std::string& subtitle, const std::string& platformLabel,
    const std::function<std::string(const std::string& item)>& systemItem) {
  CaptionAndLabel result{systemName + " - " + subtitle, platformLabel};
  if (result.platformLabel.empty()) {
    result.platformLabel = systemItem("企业名称");
    result.caption = systemItem("软件名称") + "-" + systemItem("版本号");
  }
  return result;
}

std::string WelcomeText(const std::string& loginName) { return loginName + " 您好！"; }

}  // namespace vx
