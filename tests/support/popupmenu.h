#pragma once

#include <functional>

class QMenu;

// Calls `open`, which is to show a popup menu and run its loop (a context
// menu event, say), and hands that menu to `use` from inside the loop;
// `use` must close it, by choosing an entry or otherwise. False when
// `open` returned without any menu having come.
bool withPopupMenu(const std::function<void()> &open, const std::function<void(QMenu *)> &use);
