#pragma once

#include <QString>
#include <QStringList>

#include <random>

// Made-up entries that look like what people keep: 20 to 60 characters a field, some of them
// outside ASCII. The same seed gives the same entries.
class Entries {
public:
    enum class Kind { Password, Telephone };

    Entries(Kind kind, unsigned seed) : m_kind(kind), m_random(seed) {}

    // The five fields of the next entry, in table order.
    QStringList Next();

private:
    QString text(const QStringList &words, int minLength, int maxLength, QChar separator = u' ');
    QString password();
    QString date();
    QString phone();
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    Kind m_kind;
    std::mt19937 m_random;
};
