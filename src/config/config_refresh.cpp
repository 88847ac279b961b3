#include "config/config_refresh.h"

#include <cstdint>

#include "base/log.h"
#include "base/shell_state.h"
#include "config/config_file.h"
#include "config/ini_io.h"
#include "config/mapper_config.h"
#include "platform/files.h"
#include "platform/tray.h"
#include "text/text.h"

void RebuildTip() {
  CopyText(szTip, kTipCapacity, szTitle);
  if (const MapperConfig* active = ActiveMapperConfig()) {
    AppendText(szTip, kTipCapacity, u" - ");
    AppendText(szTip, kTipCapacity, active->name);
  }
}

void ChangeMapperConfigListIndex(int index) {
  mapperConfigListIndex = index;
  RebuildTip();
  IniSave();
  trayOps->Notify(TrayAction::Modify, szTip);
}

void IniLoad() {
  WriteLog(u"[IniLoad(void)] CIniIO iniIO(szConfigPath, true)");
  CIniIO iniIO(szConfigPath, true);
  int32_t version = 0;
  mapperConfigListIndex = -1;
  WriteLog(u"[IniLoad(void)] iniIO.Read([&version](LPCTSTR section, LPCTSTR key, LPCTSTR value) Start");
  iniIO.Read([&version](const char16_t* section, const char16_t* key, const char16_t* value) {
    return IniLoadCallback(version, section, key, value);
  });
  WriteLog(u"[IniLoad(void)] iniIO.Read([&version](LPCTSTR section, LPCTSTR key, LPCTSTR value) End");
  WriteLog(u"[IniLoad(void)] ChangeMapperConfigListIndex(mapperConfigListIndex)");
  RebuildTip();
  trayOps->Notify(TrayAction::Modify, szTip);
}

void RefreshMapperConfigs(bool releaseOnly) {
  WriteLog(u"[RefreshMapperConfigs(bool)] Start");
  const size_t beforeCount = mapperConfigList.size();
  const int32_t beforeIndex = mapperConfigListIndex;
  WriteLog(u"[RefreshMapperConfigs(bool)] <Release>");
  mapperConfigList.clear();
  if (releaseOnly) {
    WriteLog(u"[RefreshMapperConfigs(bool)] End with releaseOnly");
    return;
  }
  WriteLog(u"[RefreshMapperConfigs(bool)] GetFileAttributesEx(szConfigPath, GetFileExInfoStandard, &fileAttrData)");
  // An empty path means the program's path left no room for ".ini": no file.
  const bool fileThere = szConfigPath[0] != 0 && fileOps->GetAttributes(szConfigPath);
  if (!fileThere) {
    WriteLog(
        u"[RefreshMapperConfigs(bool)] End with an error of GetFileAttributesEx(szConfigPath, GetFileExInfoStandard, "
        u"&fileAttrData)");
    return;
  }
  WriteLog(u"[RefreshMapperConfigs(bool)] <Allocation>");
  IniLoad();
  WriteLog(u"[RefreshMapperConfigs(bool)] if (beforeCount == mapperConfigList.size())");
  if (beforeCount == mapperConfigList.size()) {
    WriteLog(u"[RefreshMapperConfigs(bool)] mapperConfigListIndex = beforeIndex");
    ChangeMapperConfigListIndex(beforeIndex);
  }
  WriteLog(u"[RefreshMapperConfigs(bool)] End");
}
