// SPDX-FileCopyrightText: 2027 The Ferrymax developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/copy_state.h"

// The speed meter's clock: seconds of the monotonic clock as Fixed4 (ten-thousandths).
// It never wraps, so an interval between two readings is never negative; the speed tick
// still skips an interval that is not positive.
Fixed4 NowFixed4();
