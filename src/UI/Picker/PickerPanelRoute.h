#pragma once

// Which screen the picker panel shows.
enum class PickerPanelRoute { picker, library, settings, newPrompt };
