#pragma once
// Where the game's sound goes: the WAV file of --audio-out, else the device the settings name
// ("audio.device"; empty: the system's default). With --virtual-dt game time no longer follows
// the clock, so no device could keep pace and the null mixer stays.
#include <optional>
#include <string>

struct AppOptions;
class Settings;

namespace AudioOutput {

// Opens the output; an error text when --audio-out cannot be written. The device is opened in
// the background: until TakeOpened finds it open the null mixer plays (one that cannot be opened
// is only logged: the game goes on silent).
std::optional<std::string> Open(const AppOptions& options, const Settings& settings);
// On the main thread (before a frame): puts the device to work once it has opened.
void TakeOpened();
// Closes the output, which finishes the WAV file.
void Close();

}  // namespace AudioOutput
