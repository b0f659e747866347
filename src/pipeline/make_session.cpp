/*
 * Builds sessions for the window, the command line and the tests. RegisterControls sets up the
 * controls of six subsystems, and RegisterSubsystems adds the stages' change handlers on top of
 * them. MakeSession then reads the settings in a fixed order.
 */
#include "pipeline/make_session.hpp"

#include "align/align_controls.hpp"
#include "align/align_install.hpp"
#include "files/file_controls.hpp"
#include "finish/colour_balance.hpp"
#include "finish/colour_tools.hpp"
#include "finish/contrast_brightness.hpp"
#include "finish/finish_controls.hpp"
#include "finish/gamma_tool.hpp"
#include "finish/mask_tool.hpp"
#include "finish/rgb_align_tool.hpp"
#include "input/debayer_controls.hpp"
#include "input/input_controls.hpp"
#include "pipeline/dark_flat.hpp"
#include "platform/folders.hpp"
#include "platform/system_info.hpp"
#include "session/key_store.hpp"
#include "session/settings_groups.hpp"
#include "session/startup.hpp"
#include "stack/stack_controls.hpp"
#include "wavelet/wavelet_controls.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::pipeline {

void RegisterControls(Controls& c) {
  input::RegisterInputControls(c);
  align::RegisterAlignControls(c);
  stack::RegisterStackControls(c);
  wavelet::RegisterWaveletControls(c);
  finish::RegisterFinishControls(c);
  files::RegisterFileControls(c);
}

// The controls are registered before any Install call runs.
void RegisterSubsystems(Session& s) {
  RegisterControls(s.Controls);
  input::InstallDebayering(s);
  align::InstallAlignment(s);
  stack::InstallStacking(s);
  InstallDarkFlat(s);
  wavelet::InstallWavelets(s);
  finish::InstallGammaTool(s);
  finish::InstallRgbAlignTool(s);
  finish::InstallColourBalance(s);
  finish::InstallColourTools(s);
  finish::InstallContrastBrightness(s);
  finish::InstallMaskTool(s);
}

// The host and folders are set before RegisterSubsystems. The start groups are restored before
// StartSession applies its start-up defaults. The key store and the preset lists are read last. A
// Processors value of 0 or less takes the machine's processor count, and WriteSettings is passed
// on to LoadKeyStore.
std::unique_ptr<Session> MakeSession(const SessionSetup& setup) {
  auto s = std::make_unique<Session>();
  s->SetHost(setup.HostPtr);
  s->AppDir = setup.AppDir;
  s->CacheDir = platform::CacheFolder();
  s->WriteSettings = setup.WriteSettings;
  RegisterSubsystems(*s);
  RestoreStartGroups(*s);
  StartSession(*s, setup.Processors > 0 ? setup.Processors : platform::ProcessorCount());
  LoadKeyStore(*s, setup.WriteSettings);
  FillPresetLists(*s);
  return s;
}

}  // namespace lumivane::pipeline
