#include "userdefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QStringDecoder>

#include "platform/safewrite.h"
#include "platform/smallfile.h"
#include "platform/systemlog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
UserDefaults* installed = nullptr;
UserDefaults* real = nullptr;

void flushReal()
{
    if (real)
        real->flush();
}

// Values are kept as one-element JSON arrays so scalars survive the INI file.
QString pack(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
}

QJsonValue unpack(const QString& stored)
{
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

// A value as an INI writer may have left it: quotes group, a backslash escapes the next
// character, and a semicolon outside quotes starts a comment. A backslash with nothing
// after it is dropped; it never joins the next line.
QString unescape(QStringView raw)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\') {
            if (++i == raw.size())
                break;
            switch (raw.at(i).unicode()) {
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            default:
                out += raw.at(i);
            }
        } else if (c == u';' && !quoted) {
            break;
        } else {
            out += c;
        }
    }
    return out;
}

// Quoted, with backslashes and quotes escaped: the line always ends in a quote.
QByteArray escape(const QString& value)
{
    QByteArray out = "\"";
    for (const char c : value.toUtf8()) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

const QString section = QStringLiteral("General");
constexpr qint64 maxFileBytes = 1 << 20;

// Puts a copy of the file at `path` under the first free name of "<path>.unreadable",
// ".unreadable-2" and on: `place` makes the copy under the name it is given, never over
// another file, and fails with errno EEXIST when the name is taken. The name it got, or
// none with errno saying why.
std::optional<QString> keepAside(const QString& path, const std::function<bool(const QByteArray&)>& place)
{
    for (int n = 1; n <= 20; ++n) {
        const QString to =
            path + QStringLiteral(".unreadable") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (place(QFile::encodeName(to)))
            return to;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// Moves a file the reader refused aside; the name it got, or none.
std::optional<QString> setAsideRefused(const QString& path)
{
    const QByteArray from = QFile::encodeName(path);
    return keepAside(path, [&from](const QByteArray& to) {
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    });
}

// Writes `bytes` aside as a new file; the name it got, or none with the reason in `why`.
std::optional<QString> writeAside(const QString& path, const QByteArray& bytes, QString* why)
{
    const std::optional<QString> to = keepAside(path, [&bytes](const QByteArray& name) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        const bool written = writeAllAndSync(fd, bytes);
        const int err = errno;
        ::close(fd);
        if (written)
            return true;
        // A cut copy is no copy.
        ::unlink(name.constData());
        errno = err == EEXIST ? EIO : err;
        return false;
    });
    if (!to)
        *why = errno == EEXIST ? QStringLiteral("все имена для копии заняты")
                               : QString::fromLocal8Bit(std::strerror(errno));
    return to;
}
} // namespace

QByteArray UserDefaults::format(const QMap<QString, QJsonValue>& values)
{
    QByteArray text = "[" + section.toUtf8() + "]\n";
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text += it.key().toUtf8() + '=' + escape(pack(it.value())) + '\n';
    return text;
}

QMap<QString, QJsonValue> UserDefaults::parse(const QByteArray& text)
{
    return parse(text, nullptr);
}

QMap<QString, QJsonValue> UserDefaults::parse(const QByteArray& text, qsizetype* unreadLines)
{
    QMap<QString, QJsonValue> values;
    qsizetype unread = 0;
    QString current = section;
    for (const QByteArray& rawLine : text.split('\n')) {
        // A line that is not UTF-8 would come back with replacement characters: as good as lost.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString line = QString(utf8(rawLine)).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (current != section || equals <= 0 || utf8.hasError()) {
            ++unread;
            continue;
        }
        const QStringView raw = QStringView(line).mid(equals + 1).trimmed();
        QJsonValue value = unpack(unescape(raw));
        // Typed in by hand, unescaped.
        if (value.isUndefined())
            value = unpack(raw.toString());
        if (!value.isUndefined())
            values.insert(line.left(equals).trimmed(), value);
        else
            ++unread;
    }
    if (unreadLines)
        *unreadLines = unread;
    return values;
}

UserDefaults& UserDefaults::standard()
{
    if (installed)
        return *installed;
    if (!real) {
        real = new UserDefaults(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                    .filePath(QStringLiteral("QUIB/defaults.conf")));
        // The store lives for the whole run: what is still unwritten goes out at the end.
        qAddPostRoutine(flushReal);
    }
    return *real;
}

void UserDefaults::setStandard(UserDefaults* store)
{
    installed = store;
}

UserDefaults::UserDefaults(const QString& filePath, QObject* parent) : QObject(parent), m_path(filePath)
{
    // Preferences are a few kilobytes; anything far larger or not a plain file is not ours.
    SmallFileFault fault;
    if (const auto text = readSmallFile(m_path, maxFileBytes, &fault)) {
        m_values = parse(*text, &m_unreadLines);
        // The lines it could not read would be gone with the next save: the file as it
        // was is kept aside just before that save.
        if (m_unreadLines > 0)
            m_partlyRead = *text;
        return;
    }
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0)
        return; // the first run: nothing there yet
    // Something the reader refused is still the user's: it is kept under another name and
    // the next save starts a new file. Where it cannot be moved, nothing is written over it.
    const QString why = fault == SmallFileFault::tooBig ? QStringLiteral("больше %1 байт").arg(maxFileBytes)
                                                        : QStringLiteral("не читается как обычный файл");
    if (const std::optional<QString> aside = setAsideRefused(m_path)) {
        SystemLog::write(
            QStringLiteral("QUIB: файл настроек %1 не прочитан (%2) и сохранён как %3; настройки "
                           "начаты заново")
                .arg(m_path, why, *aside));
        return;
    }
    m_kept = true;
    SystemLog::write(
        QStringLiteral("QUIB: файл настроек %1 не прочитан (%2) и не перемещён (%3); он не будет "
                       "перезаписан, новые значения сохранятся только до выхода")
            .arg(m_path, why, QString::fromLocal8Bit(std::strerror(errno))));
}

UserDefaults::~UserDefaults()
{
    flush();
    if (installed == this)
        installed = nullptr;
}

bool UserDefaults::contains(const QString& key) const
{
    return !value(key).isUndefined();
}

QJsonValue UserDefaults::value(const QString& key) const
{
    return m_values.value(key, QJsonValue(QJsonValue::Undefined));
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QJsonValue v = value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInteger()))
        return std::nullopt;
    return v.toInteger();
}

std::optional<double> UserDefaults::number(const QString& key) const
{
    const QJsonValue v = value(key);
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QJsonValue v = value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<QStringList> UserDefaults::stringList(const QString& key) const
{
    const QJsonValue v = value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString())
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

void UserDefaults::set(const QString& key, const QStringList& list)
{
    setValue(key, QJsonArray::fromStringList(list));
}

void UserDefaults::setValue(const QString& key, const QJsonValue& v)
{
    if (v.isUndefined()) {
        remove(key);
        return;
    }
    if (value(key) == v)
        return;
    m_values.insert(key, v);
    changedNow(key);
}

void UserDefaults::remove(const QString& key)
{
    if (!contains(key))
        return;
    m_values.remove(key);
    changedNow(key);
}

void UserDefaults::changedNow(const QString& key)
{
    // Written out when control returns to the event loop, once for all the changes made
    // until then, not on every call.
    m_dirty = true;
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &UserDefaults::flush, Qt::QueuedConnection);
    }
    Q_EMIT changed(key);
}

bool UserDefaults::flush()
{
    m_flushQueued = false;
    if (!m_dirty)
        return true;
    if (m_kept)
        return false; // said once when the file was refused
    QDir().mkpath(QFileInfo(m_path).path());
    // A preferences file kept elsewhere through a link stays there.
    const QFileInfo info(m_path);
    const QString target =
        info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : m_path;
    if (!keepPartlyRead())
        return false;
    QString error;
    if (replaceFileWhole(target, format(m_values), &error)) {
        m_dirty = false;
        m_failureLogged = false;
        return true;
    }
    // A read-only or full disk: the run goes on with the values in memory, and says once
    // that they (the announced notices among them) will not survive a restart.
    if (!m_failureLogged) {
        m_failureLogged = true;
        SystemLog::write(
            QStringLiteral("QUIB: настройки не сохранены в %1 (%2): после перезапуска новые значения "
                           "пропадут, а уже показанные уведомления придут снова")
                .arg(m_path, error));
    }
    return false;
}

bool UserDefaults::keepPartlyRead()
{
    if (m_partlyRead.isNull())
        return true;
    QString why;
    if (const std::optional<QString> aside = writeAside(m_path, m_partlyRead, &why)) {
        m_partlyRead = QByteArray();
        SystemLog::write(QStringLiteral("QUIB: в файле настроек %1 не прочитано строк: %2; файл, каким он "
                                        "был, сохранён как %3")
                             .arg(m_path)
                             .arg(m_unreadLines)
                             .arg(*aside));
        return true;
    }
    // Not written over what could not be kept.
    m_kept = true;
    SystemLog::write(QStringLiteral("QUIB: в файле настроек %1 не прочитано строк: %2, а копия не сохранена "
                                    "(%3); он не будет перезаписан, новые значения сохранятся только до "
                                    "выхода")
                         .arg(m_path)
                         .arg(m_unreadLines)
                         .arg(why));
    return false;
}
