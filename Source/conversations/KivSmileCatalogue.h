// The smiley records the client knows, in catalogue order: 200-231, 300-331,
// 400-432 and the 42 old-style codes.
#pragma once

#include <QList>

#include "KivSmile.h"

QList<KivSmile> kivBuiltInSmiles();
