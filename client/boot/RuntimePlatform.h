#pragma once
// The phone platform the client presents itself as to its servers and content paths.
enum class RuntimePlatform { IPhonePlayer, Android, Other };
