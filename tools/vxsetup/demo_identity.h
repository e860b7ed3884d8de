#pragma once
// The identity a new program folder starts with: names and pictures (PNG).
#include <string>

namespace vx::setup {

inline const char kDemoSystemName[] = "维斯拓医院信息系统";
inline const char kDemoSubtitle[] = "住院管理";
inline const char kDemoPlatformLabel[] = "维斯拓医疗平台";

std::string DemoLogoPng();    // small square emblem
std::string DemoBannerPng();  // wide strip for the top of the main window
std::string DemoPanelPng();   // the main window's picture of lib/images.dat

}  // namespace vx::setup
