// Application strings turned into the C strings the core takes. A text that
// the target encoding cannot carry is refused (nullopt), never altered.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace KivWireText {

std::string utf8(const QString& text);
std::optional<std::string> ascii(const QString& text);
std::optional<std::string> cp1251(const QString& text);

}  // namespace KivWireText
