#pragma once

#include <cstdint>

// ShowDlg's work, in the static library so that tests can call it the way
// a host does without loading the shared library.
namespace Velmora {
std::int32_t showDialog();
}
