/*
 * Turns the bytes of one Paprika recipe entry into a PaprikaRecipe. Gzip is recognised by its
 * first two bytes and inflated under a size cap, and the JSON object's fields are mapped onto the
 * WebRecipe's name, keyword, feature, ingredients, method and notes. The base64 photo becomes raw
 * bytes. Gunzip is also offered on its own for other gzip streams.
 */
#include "webimport/paprika.h"

#include "common/errors.h"
#include "common/textfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <zlib.h>

namespace {

// The non-empty lines of a text field, each trimmed.
QStringList Lines(const QJsonValue &value)
{
    // Splits on CRLF, CR or LF alike, so text from any platform gives the same lines, and drops
    // lines that are blank once trimmed.
    QStringList lines;
    const QString text = value.toString();
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString t = TrimBlanks(line);
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

QString Field(const QJsonObject &o, const char *name)
{
    // A numeric JSON value such as servings 4 becomes "4" (2.5 stays "2.5") rather than the empty
    // text toString gives, and line breaks become spaces so the field stays on one line.
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isDouble())
        return QString::number(v.toDouble());
    return TrimBlanks(v.toString())
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

} // namespace

QByteArray Gunzip(const QByteArray &bytes, qint64 limit)
{
    z_stream z{};
    // 16 + MAX_WBITS tells zlib to expect a gzip header and trailer, not a bare zlib stream.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        throw FileError(QStringLiteral("展開できません"));
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = static_cast<uInt>(bytes.size());
    // Output comes in 64 KiB pieces, and each piece is checked against the limit before it is
    // kept.
    char chunk[64 * 1024];
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        ret = inflate(&z, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) {
            inflateEnd(&z);
            throw FileError(QStringLiteral("圧縮されたデータが壊れています"));
        }
        const qsizetype got = qsizetype(sizeof chunk - z.avail_out);
        // Checking before appending keeps the output within the limit; the message gives whole
        // megabytes, e.g. 40 for a 40 MiB limit.
        if (out.size() + got > limit) {
            inflateEnd(&z);
            throw FileError(QStringLiteral("展開すると大きすぎます (%1 MB まで)").arg(limit >> 20));
        }
        out.append(chunk, got);
        // All input has been consumed and nothing more comes out, yet the stream has not reached
        // its end, so the loop stops with the truncated message instead of going round again.
        if (ret == Z_OK && got == 0 && z.avail_in == 0) {
            inflateEnd(&z);
            throw FileError(QStringLiteral("圧縮されたデータが途中で切れています"));
        }
    }
    inflateEnd(&z);
    return out;
}

PaprikaRecipe ReadPaprikaRecipe(const QByteArray &bytes)
{
    // The raw bytes are held to the same cap as the unpacked JSON, so a plain JSON entry over 40
    // MiB is refused before parsing.
    if (bytes.size() > PaprikaLimit::Recipe)
        throw FileError(QStringLiteral("レシピが大きすぎます (%1 MB まで)").arg(PaprikaLimit::Recipe >> 20));
    // 1F 8B is the gzip magic number; anything else is taken as the JSON itself.
    const bool gzipped = bytes.startsWith("\x1F\x8B");
    const QByteArray json = gzipped ? Gunzip(bytes, PaprikaLimit::Recipe) : bytes;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse failure and a document whose top level is not an object both get this one-line
    // message.
    if (!doc.isObject())
        throw FileError(QStringLiteral("Paprika のレシピとして読めません"));
    const QJsonObject o = doc.object();

    PaprikaRecipe out;
    WebRecipe &r = out.recipe;
    r.name = Field(o, "name");
    if (r.name.isEmpty())
        throw FileError(QStringLiteral("料理名がありません"));
    QStringList categories;
    for (const QJsonValue &c : o.value(QLatin1String("categories")).toArray()) {
        const QString t = TrimBlanks(c.toString());
        if (!t.isEmpty())
            categories << t;
    }
    // Only the first category becomes the keyword, and it is empty when there are none; all
    // categories still go into a note below.
    r.keyword = categories.value(0);
    r.feature = Lines(o.value(QLatin1String("description")));
    r.ingredients = Lines(o.value(QLatin1String("ingredients")));
    // A line of the directions is a step.
    r.method = NumberedSteps(Lines(o.value(QLatin1String("directions"))));

    // Empty fields add no note; a non-empty one becomes one line, its caption followed by its
    // value.
    auto note = [&](const QString &caption, const QString &value) {
        if (!value.isEmpty())
            r.notes << caption + value;
    };
    const QString servings = Field(o, "servings");
    bool number = false;
    servings.toDouble(&number);
    // Servings "4" parses as a number and gets the servings suffix appended; free text such as
    // "4-6 people" is kept as it is.
    note(QStringLiteral("分量: "), number ? servings + QStringLiteral("人分") : servings);
    note(QStringLiteral("準備時間: "), Field(o, "prep_time"));
    note(QStringLiteral("調理時間: "), Field(o, "cook_time"));
    note(QStringLiteral("合計時間: "), Field(o, "total_time"));
    note(QStringLiteral("分類: "), categories.join(QStringLiteral(", ")));
    note(QStringLiteral("作者: "), Field(o, "source"));
    note(QStringLiteral("出典: "), Field(o, "source_url"));
    r.notes << Lines(o.value(QLatin1String("notes")));

    const QString photo = o.value(QLatin1String("photo_data")).toString();
    if (!photo.isEmpty()) {
        // Base64 that fails to decode leaves the recipe without a photo rather than failing it.
        const auto decoded = QByteArray::fromBase64Encoding(photo.toLatin1());
        if (decoded)
            out.photo = *decoded;
    }
    return out;
}
