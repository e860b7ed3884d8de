#pragma once
// The main window's caption and platform label, from the local files and, when
// the user file names no platform label, from the database's system items.
#include <functional>
#include <string>

namespace vx {

struct CaptionAndLabel {
  std::string caption;
  std::string platformLabel;
};

// With a platform label: caption "display name - subtitle", the label as given.
// Without one: the label is the item 企业名称 and the caption the items
// 软件名称 + "-" + 版本号; `systemItem` reads one item of system_info.
CaptionAndLabel ComposeCaptionAndLabel(
    const std::string& systemName, const std::string& subtitle, const std::string& platformLabel,
    const std::function<std::string(const std::string& item)>& systemItem);

// "张三 您好！"
std::string WelcomeText(const std::string& loginName);

}  // namespace vx
