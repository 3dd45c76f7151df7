// The words for where a sign-in stands: the attempt under way, the reason the
// last one failed, and the seconds until the next one.
#pragma once

#include <QString>

#include "KivLoginView.h"
#include "KivTextLookup.h"

QString kivSignInProgressText(const KivSignInProgress& progress, const KivTextLookup& text);
