/*
 * Makes the made-up rows the bench saves, edits and imports. Every choice, from which word to how
 * long a field is, is one draw from the seeded generator through between(), so the same seed and
 * the same sequence of calls give the same rows, and adding or moving a draw changes every row
 * after it. Next builds most fields longer than 20 characters from the word lists below and then
 * cuts them with left() to a drawn length; password(), date() and phone() make the fields that are
 * not cut.
 */
#include "Entries.h"

namespace {

// Purposes are joined by text() into a password row's first field; several of them, like the
// names, streets and towns below, carry letters outside ASCII.
const QStringList Purposes = {
    QStringLiteral("Online banking"), QStringLiteral("Sparkasse"),    QStringLiteral("current account"),
    QStringLiteral("mail"),           QStringLiteral("work"),         QStringLiteral("home router"),
    QStringLiteral("Wi-Fi"),          QStringLiteral("streaming"),    QStringLiteral("family"),
    QStringLiteral("insurance"),      QStringLiteral("Zürich"),       QStringLiteral("Köln"),
    QStringLiteral("café"),           QStringLiteral("club"),         QStringLiteral("tax office"),
    QStringLiteral("Kraków"),         QStringLiteral("São Paulo"),    QStringLiteral("pharmacy"),
    QStringLiteral("library card"),   QStringLiteral("photo backup"), QStringLiteral("Δελφοί"),
    QStringLiteral("shop"),           QStringLiteral("forum"),        QStringLiteral("old account"),
    QStringLiteral("Ørsted energy"),  QStringLiteral("gym"),          QStringLiteral("parking"),
};

const QStringList Hosts = {
    QStringLiteral("bank"),  QStringLiteral("mail"),   QStringLiteral("shop"),   QStringLiteral("stream"),
    QStringLiteral("cloud"), QStringLiteral("portal"), QStringLiteral("secure"), QStringLiteral("login"),
    QStringLiteral("music"), QStringLiteral("travel"), QStringLiteral("news"),   QStringLiteral("example"),
};

const QStringList FirstNames = {
    QStringLiteral("Anna"),   QStringLiteral("Jürgen"), QStringLiteral("Zoë"),  QStringLiteral("Mohammed"),
    QStringLiteral("Björn"),  QStringLiteral("Chloé"),  QStringLiteral("Olga"), QStringLiteral("Peter"),
    QStringLiteral("Łukasz"), QStringLiteral("María"),  QStringLiteral("Sam"),  QStringLiteral("Ingrid"),
};

const QStringList LastNames = {
    QStringLiteral("Müller"),     QStringLiteral("Smith"),  QStringLiteral("Nowak"),     QStringLiteral("García"),
    QStringLiteral("Østergaard"), QStringLiteral("Dubois"), QStringLiteral("Kowalski"),  QStringLiteral("Brown"),
    QStringLiteral("Şahin"),      QStringLiteral("Novák"),  QStringLiteral("Johansson"), QStringLiteral("Rossi"),
};

const QStringList Streets = {
    QStringLiteral("Hauptstraße"), QStringLiteral("High Street"),  QStringLiteral("Rue de la Paix"),
    QStringLiteral("Main Road"),   QStringLiteral("Kirchweg"),     QStringLiteral("ulica Długa"),
    QStringLiteral("Calle Mayor"), QStringLiteral("Station Lane"), QStringLiteral("Åvägen"),
};

const QStringList Towns = {
    QStringLiteral("Köln"),  QStringLiteral("Leeds"), QStringLiteral("Lyon"),   QStringLiteral("Gdańsk"),
    QStringLiteral("Porto"), QStringLiteral("Malmö"), QStringLiteral("Zürich"), QStringLiteral("Bristol"),
};

} // namespace

QStringList Entries::Next() {
    if (m_kind == Kind::Password) {
        // between() includes both ends, so indexes run from 0 to size - 1. The shortest site is 12
        // + 4 + 1 + 34 = 51 characters (host "bank", number 1), so left() with at most 60 gives
        // the drawn length or the whole site, never fewer than 20.
        const QString host = Hosts[between(0, int(Hosts.size()) - 1)];
        const QString site = QStringLiteral("https://www.") + host + QString::number(between(1, 9999)) +
                             QStringLiteral(".example.org/account/login?lang=en");
        const QString user = FirstNames[between(0, int(FirstNames.size()) - 1)].toLower() + u'.' +
                             LastNames[between(0, int(LastNames.size()) - 1)].toLower() +
                             QString::number(between(1, 99999)) + QStringLiteral("@mail.example.com");
        // The fields come out as purpose, site, user, password, date; a braced list evaluates its
        // items left to right, so the order of the draws is fixed.
        return {text(Purposes, 20, 60), site.left(between(20, 60)), user.left(between(20, 60)), password(), date()};
    }
    // A telephone row: name, address, email and two phone numbers. The shortest name, e.g. "Sam
    // Smith-Brown (neighbour)", is 27 characters before its cut.
    const QString name = FirstNames[between(0, int(FirstNames.size()) - 1)] + u' ' +
                         LastNames[between(0, int(LastNames.size()) - 1)] + u'-' +
                         LastNames[between(0, int(LastNames.size()) - 1)] + QStringLiteral(" (neighbour)");
    const QString address = QString::number(between(1, 250)) + u' ' + Streets[between(0, int(Streets.size()) - 1)] +
                            QStringLiteral(", ") + QString::number(between(10000, 99999)) + u' ' +
                            Towns[between(0, int(Towns.size()) - 1)] + QStringLiteral(", Europe");
    const QString email = FirstNames[between(0, int(FirstNames.size()) - 1)].toLower() +
                          QString::number(between(1, 9999)) + QStringLiteral("@household-mail.example.net");
    // phone() is drawn twice, so the two numbers usually differ.
    return {name.left(between(20, 60)), address.left(between(20, 60)), email.left(between(20, 60)), phone(), phone()};
}

// Joins words drawn from `words` with `separator` until the text reaches a length drawn between
// minLength and maxLength, then cuts it to exactly that length, so the last word is usually cut
// short and the text may end in a separator. `words` must not be empty, since the index range
// would then be 0 to -1.
QString Entries::text(const QStringList &words, int minLength, int maxLength, QChar separator) {
    const int length = between(minLength, maxLength);
    QString result;
    while (result.size() < length) {
        if (!result.isEmpty())
            result += separator;
        result += words[between(0, int(words.size()) - 1)];
    }
    result.truncate(length);
    return result.trimmed().size() < minLength ? result.leftJustified(minLength, u'x') : result;
}

// A password of 20 to 60 characters, each drawn on its own from the alphabet.
QString Entries::password() {
    // The alphabet leaves out l, I, O, 0 and 1 and ends with five characters outside ASCII.
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#$%&*+-=?@^_~äöüß€");
    QString result;
    const int length = between(20, 60);
    for (int i = 0; i < length; ++i)
        result += alphabet[between(0, int(alphabet.size()) - 1)];
    return result;
}

// The day of the month is at most 28, so it exists in every month; hour, minute and second start
// at 10, so each has two digits without padding. A result runs from 28 characters ("Monday, 1 June
// 2005 10:10:10") to 37 ("Wednesday, 28 September 2025 23:59:59").
QString Entries::date() {
    static const QStringList days = {QStringLiteral("Monday"),   QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                                     QStringLiteral("Thursday"), QStringLiteral("Friday"),  QStringLiteral("Saturday"),
                                     QStringLiteral("Sunday")};
    static const QStringList months = {QStringLiteral("January"), QStringLiteral("March"), QStringLiteral("June"),
                                       QStringLiteral("September"), QStringLiteral("November")};
    return days[between(0, 6)] + QStringLiteral(", ") + QString::number(between(1, 28)) + u' ' +
           months[between(0, int(months.size()) - 1)] + u' ' + QString::number(between(2005, 2025)) + u' ' +
           QString::number(between(10, 23)) + u':' + QString::number(between(10, 59)) + u':' +
           QString::number(between(10, 59));
}

// "+44 " plus four, six and one or two digits: 22 or 23 characters, e.g. "+44 1234 567890 ext. 7"
// is 22.
QString Entries::phone() {
    QString number = QStringLiteral("+44 ") + QString::number(between(1000, 9999)) + u' ' +
                     QString::number(between(100000, 999999)) + QStringLiteral(" ext. ") +
                     QString::number(between(1, 99));
    // Padding with spaces to a drawn width of 20 to 30 and trimming them off again returns the
    // built number unchanged, and since it already has at least 20 characters the '0' padding adds
    // nothing; the width is still a draw of the generator.
    return number.leftJustified(between(20, 30), u' ').trimmed().leftJustified(20, u'0');
}
