/*
 * Pulls a constraint or key name out of a server error message. A CONSTRAINT name in any kind of
 * quotes wins; otherwise the "for key" name is used, cut after its last dot. If neither is found,
 * the result is empty.
 */
#include "uExceptions.h"

#include <QRegularExpression>

QString ExtractObjectName(const QString& serverMessage)
{
    static const QRegularExpression constraint(QStringLiteral("CONSTRAINT\\s+[`'\"]([^`'\"]+)[`'\"]"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression forKey(QStringLiteral("for key '([^']+)'"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (auto m = constraint.match(serverMessage); m.hasMatch())
        return m.captured(1);
    if (auto m = forKey.match(serverMessage); m.hasMatch()) {
        const QString key = m.captured(1);
        const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
        return dot >= 0 ? key.mid(dot + 1) : key;
    }
    return {};
}
