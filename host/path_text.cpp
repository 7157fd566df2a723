/*
 * Turns paths into valid UTF-8 text through QString, which loses malformed bytes for good, and
 * builds paths from text byte for byte.
 */
#include "host/path_text.h"

#include <QByteArrayView>
#include <QString>

namespace halvorn::host {

std::string pathToString(const std::filesystem::path& path) {
    const std::string& native = path.native();
    return QString::fromUtf8(QByteArrayView(native.data(), static_cast<qsizetype>(native.size()))).toStdString();
}

std::filesystem::path pathFromText(std::string_view text) {
    return std::filesystem::path(std::string(text));
}

}  // namespace halvorn::host
