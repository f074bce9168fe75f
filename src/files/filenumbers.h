#pragma once
// The numbers under which the game opens its files. A number is free again once its file is
// closed, so files that are never open at the same time may share one; those that are open
// together must not.
namespace brazzel {

inline constexpr int kCatalogueFile = 1;
inline constexpr int kHiscoreFile = 1;
inline constexpr int kHelpFileNumber = 1;
// Every picture the bitmap loader reads, delivered sheets and installed pictures alike: a
// number of its own, so that a file its caller holds open is left alone.
inline constexpr int kPictureFile = 7;
// A picture that the installation tests for before it renames it.
inline constexpr int kPlayerPictureFile = 2;
// The journal of an update, read at the start while nothing else is open.
inline constexpr int kJournalFile = 3;

static_assert(kPictureFile != kCatalogueFile,
              "a round's set-up loads its pictures while the catalogue is open");
static_assert(kPlayerPictureFile != kCatalogueFile,
              "the installation tests the player's pictures while the catalogue is open");

}  // namespace brazzel
