// SPDX-License-Identifier: GPL-3.0-or-later
// The real terminal: the session (modes, signals), the display and the keys.
#pragma once

#include "platform/terminal_display.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_session.h"
