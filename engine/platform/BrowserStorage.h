#pragma once
// In a browser the data folder lives in memory and is copied to the browser's own storage (IndexedDB)
// by the page. Whoever commits a change to a file there asks for that copy; on the desktop, where files
// are already on disk, the call does nothing.

namespace tiptoe {

/// Asks the page to copy the data folder to the browser's storage soon (a no-op off the web).
void PersistDataFolder();

}  // namespace tiptoe
