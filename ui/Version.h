// The version text shown by the main menu and the About screen.
#pragma once

constexpr const char kQuernfoldVersion[] = "v0.1.1";
