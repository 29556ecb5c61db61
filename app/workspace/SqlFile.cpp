#include "app/workspace/SqlFile.h"

#include <new>
#include <string_view>

#include "controls/EditorText.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/TextCodec.h"

SqlFileText ReadSqlFile(const std::string& path) {
  SqlFileText result;
  try {
    std::string bytes;
    if (!vantrel::files::ReadWholeFile(path, bytes)) return result;
    const std::string_view body = std::string_view(bytes).starts_with("\xEF\xBB\xBF")
                                      ? std::string_view(bytes).substr(3)
                                      : std::string_view(bytes);
    std::string utf8;
    if (vantrel::codec::IsValidUtf8(body)) {
      utf8 = vantrel::codec::DecodeFileText(bytes);
    } else {
      bool lossless = true;
      utf8 = vantrel::codec::Cp932ToUtf8(bytes, &lossless);
      if (!lossless) {
        result.outcome = SqlFileText::Outcome::UnknownEncoding;
        return result;
      }
    }
    bytes.clear();
    bytes.shrink_to_fit();
    // A lone CR, U+2028 or U+2029 stays in the text as a line of its own and
    // is saved back as it was; only CR LF pairs become the editor's "\n".
    result.text = QString::fromStdString(EditorText::FromCrLf(utf8));
    if (!result.text.isEmpty() && !EditorText::IsLineBreak(result.text.back())) result.text += u'\n';
    result.outcome = SqlFileText::Outcome::Read;
  } catch (const std::bad_alloc&) {
    result.text.clear();
    result.outcome = SqlFileText::Outcome::TooLarge;
  }
  return result;
}

bool WriteSqlFile(const std::string& path, const QString& text, std::string* error) {
  // Not WriteTextFile: a lone CR of the text stays one, as it was read.
  const std::string bytes = vantrel::codec::EncodeFileText(EditorText::ToCrLf(text.toStdString()));
  return vantrel::files::WriteFileAtomic(path, bytes, error);
}
