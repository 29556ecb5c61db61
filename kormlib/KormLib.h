#pragma once
// Everything the library offers, for callers that use several parts of it.

#include "kormlib/ClipBoard.h"
#include "kormlib/DebugSupport.h"
#include "kormlib/FileDialogEx.h"
#include "kormlib/FileEnum.h"
#include "kormlib/FolderDialog.h"
#include "kormlib/IniFile.h"
#include "kormlib/KormString.h"
#include "kormlib/KormTypes.h"
