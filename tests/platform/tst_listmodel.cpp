#include "platform/ListModel.h"
#include "support/TestCase.h"

#include <QCollator>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPersistentModelIndex>

#include <algorithm>
#include <random>

namespace {

// Texts whose letter case folds in unusual ways: sharp s, long s, the Kelvin and Ohm signs, final
// sigma, dotted and dotless i, title-case digraphs, accented and ligature letters, characters the
// language ignores (a zero-width space, a control character), so that some texts are made of
// nothing else; and, for some tables, a character outside the BMP (Deseret, which has letter case).
QString randomText(std::mt19937 &random, bool outsideBmp) {
    static const QString pool = QStringLiteral("aAzZßẞſsSkK\u212AΩω\u2126İıiIéÉǅǆǄσςΣ 0_~ÿŸµΜμæÆøØeEoO\u200B\u0001");
    QString text;
    const int length = int(random() % 5);
    for (int i = 0; i < length; ++i) {
        if (outsideBmp && random() % 6 == 0)
            text += random() % 2 ? QStringLiteral("\U00010400") : QStringLiteral("\U00010428");
        else
            text += pool[qsizetype(random() % pool.size())];
    }
    return text;
}

// Column 0 of every row, top to bottom.
QStringList keys(const platform::ListModel &model) {
    QStringList shown;
    for (int row = 0; row < model.Rows(); ++row)
        shown << model.Cell(row, 0).toString();
    return shown;
}

// What a stable sort on column 1 in the language's order, ignoring case, gives: rows that compare
// equal keep their order.
QStringList expectedKeys(const platform::ListModel &model, bool ascending) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> order(model.Rows());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = collator.compare(model.Cell(a, 1), model.Cell(b, 1));
        return ascending ? c < 0 : c > 0;
    });
    QStringList expected;
    for (const int row : order)
        expected << model.Cell(row, 0).toString();
    return expected;
}

void addRow(platform::ListModel &model, const QString &text) {
    model.AppendRow(QString::number(model.Rows()));
    model.SetCell(model.Rows() - 1, 1, text);
}

// Column 1 of every row, top to bottom.
QStringList texts(const platform::ListModel &model) {
    QStringList shown;
    for (int row = 0; row < model.Rows(); ++row)
        shown << model.Cell(row, 1).toString();
    return shown;
}

// The program's language for the length of one test.
class LanguageForTest {
public:
    explicit LanguageForTest(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LanguageForTest() { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

} // namespace

class ListModelTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void sortFollowsTheLanguage_data();
    void sortFollowsTheLanguage();
    void sortIsStableAndIgnoresCase_data();
    void sortIsStableAndIgnoresCase();
    void sortAfterChangesToASortedList_data();
    void sortAfterChangesToASortedList();
    void sortKeepsTheSelectedRowSelected();
    void sortOfKnownTexts_data();
    void sortOfKnownTexts();
    void sortAfterARefill_data();
    void sortAfterARefill();
};

void ListModelTest::sortFollowsTheLanguage_data() {
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<QStringList>("sorted");
    const QStringList english = {"aero", "Ærø", "apple", "Emile", "émile", "Éric", "Ødegaard", "oslo", "zeta", "Zulu"};
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << english;
    // A C locale names no language: accented letters still stand beside their base letter.
    QTest::newRow("C") << QLocale::c() << english;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << english;
    // Danish puts Æ and Ø after Z, as a Danish reader expects.
    QTest::newRow("Danish") << QLocale(QLocale::Danish, QLocale::Denmark)
                            << QStringList{"aero", "apple", "Emile", "émile", "Éric",
                                           "oslo", "zeta",  "Zulu",  "Ærø",   "Ødegaard"};
}

void ListModelTest::sortFollowsTheLanguage() {
    QFETCH(QLocale, language);
    QFETCH(QStringList, sorted);
    const LanguageForTest inUse(language);
    // Both ways of sorting: a whole list put in order, and a few rows added to a sorted list.
    for (const int extra : {0, 3}) {
        platform::ListModel model(6);
        QStringList shuffled = sorted;
        std::mt19937 random(7);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (int i = 0; i < 40; ++i)
            addRow(model, QStringLiteral("~filler %1").arg(i, 2, 10, QLatin1Char('0')));
        for (const QString &text : shuffled.mid(0, shuffled.size() - extra))
            addRow(model, text);
        model.SortBy(1, true);
        for (const QString &text : shuffled.mid(shuffled.size() - extra))
            addRow(model, text);
        model.SortBy(1, true);
        QStringList shown = texts(model);
        shown.erase(
            std::remove_if(shown.begin(), shown.end(), [](const QString &text) { return text.startsWith(u'~'); }),
            shown.end());
        QCOMPARE(shown, sorted);
    }
}

void ListModelTest::sortIsStableAndIgnoresCase_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("outsideBmp");
    QTest::newRow("many rows, ascending") << 3000 << true << false;
    QTest::newRow("many rows, descending") << 3000 << false << false;
    QTest::newRow("characters outside the BMP") << 3000 << true << true;
    QTest::newRow("a few rows") << 5 << true << false;
    QTest::newRow("a long list, sorted by keys") << 25000 << true << true;
}

void ListModelTest::sortIsStableAndIgnoresCase() {
    QFETCH(int, rows);
    QFETCH(bool, ascending);
    QFETCH(bool, outsideBmp);
    const LanguageForTest inUse(QLocale(QLocale::English, QLocale::UnitedStates));
    std::mt19937 random(uint(rows) * 7 + ascending + 2 * outsideBmp);
    platform::ListModel model(6);
    for (int i = 0; i < rows; ++i)
        addRow(model, randomText(random, outsideBmp));
    const QStringList expected = expectedKeys(model, ascending);

    model.SortBy(1, ascending);
    QCOMPARE(keys(model), expected);
    model.SortBy(1, ascending);
    QCOMPARE(keys(model), expected);
}

void ListModelTest::sortAfterChangesToASortedList_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("one row appended") << "append 1";
    QTest::newRow("a few rows appended") << "append 12";
    QTest::newRow("many rows appended") << "append 500";
    QTest::newRow("a sorted text changed") << "set";
    QTest::newRow("a row removed") << "remove";
    QTest::newRow("emptied and filled again") << "clear";
    QTest::newRow("other direction") << "descending";
}

void ListModelTest::sortAfterChangesToASortedList() {
    QFETCH(QString, change);
    const LanguageForTest inUse(QLocale(QLocale::English, QLocale::UnitedStates));
    std::mt19937 random(42);
    platform::ListModel model(6);
    for (int i = 0; i < 2000; ++i)
        addRow(model, randomText(random, false));
    model.SortBy(1, true);

    bool ascending = true;
    if (change.startsWith(QLatin1String("append"))) {
        const int count = change.mid(7).toInt();
        for (int i = 0; i < count; ++i)
            addRow(model, randomText(random, false));
    } else if (change == u"set") {
        model.SetCell(700, 1, QStringLiteral("ZZZZ"));
        model.SetCell(900, 1, QString());
    } else if (change == u"remove") {
        model.RemoveRow(3);
        model.AppendRow(QStringLiteral("new")); // its empty text belongs at the top
    } else if (change == u"clear") {
        model.Clear();
        for (int i = 0; i < 50; ++i)
            addRow(model, randomText(random, false));
    } else {
        ascending = false;
    }
    const QStringList expected = expectedKeys(model, ascending);

    model.SortBy(1, ascending);
    QCOMPARE(keys(model), expected);
}

void ListModelTest::sortKeepsTheSelectedRowSelected() {
    platform::ListModel model(6);
    for (const char *text : {"delta", "Alpha", "charlie", "bravo"})
        addRow(model, QString::fromLatin1(text));
    model.Flush();
    QItemSelectionModel selection(&model);
    selection.select(model.index(0, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPersistentModelIndex delta(model.index(0, 1));

    model.SortBy(1, true);

    QCOMPARE(keys(model), (QStringList{"1", "3", "2", "0"}));
    QCOMPARE(delta.row(), 3);
    QVERIFY(selection.isRowSelected(3, QModelIndex()));
    QVERIFY(!selection.isRowSelected(0, QModelIndex()));
}

// Texts whose order must hold, in the order they are added: letter case, accents, digits, texts
// that are equal, empty texts, texts of nothing the language orders by, texts outside ASCII.
const QStringList KnownTexts = {
    "Zulu",   "\u200B",       "apple",       "",       "10",     "Émile", "APPLE", "9",
    "émile",  "\u0001\u200B", "Apple",       "zulu",   "",       "2",     "emile", "Ωmega",
    "Δελφοί", "\U00010400x",  "\U00010428x", "Zürich", "zurich", "Ærø",   "aero",  "Oslo",
    "oslo",   " lead",        "lead",        "z",      "Ø",      "o",     "日本",  "にほん",
};

// Adds the known texts in the order given, each with its position in KnownTexts as its key, after
// `filler` rows of random texts.
void addKnownTexts(platform::ListModel &model, const std::vector<int> &which, int filler) {
    std::mt19937 random(5);
    for (int i = 0; i < filler; ++i) {
        model.AppendRow(QStringLiteral("filler"));
        model.SetCell(model.Rows() - 1, 1, randomText(random, true));
    }
    for (const int i : which) {
        model.AppendRow(QString::number(i));
        model.SetCell(model.Rows() - 1, 1, KnownTexts[i]);
    }
}

// The keys of the known texts, top to bottom, the filler left out.
QStringList knownKeys(const platform::ListModel &model) {
    QStringList shown = keys(model);
    shown.removeAll(QStringLiteral("filler"));
    return shown;
}

void ListModelTest::sortOfKnownTexts_data() {
    QTest::addColumn<int>("filler");
    QTest::addColumn<bool>("ascending");
    QTest::newRow("a short list") << 0 << true;
    QTest::newRow("a short list, descending") << 0 << false;
    QTest::newRow("a long list") << 25000 << true;
    QTest::newRow("a long list, descending") << 25000 << false;
}

void ListModelTest::sortOfKnownTexts() {
    QFETCH(int, filler);
    QFETCH(bool, ascending);
    const LanguageForTest inUse(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<int> all(std::size_t(KnownTexts.size()));
    std::iota(all.begin(), all.end(), 0);
    platform::ListModel model(6);
    addKnownTexts(model, all, filler);
    const QStringList expected = expectedKeys(model, ascending);

    model.SortBy(1, ascending);

    QCOMPARE(keys(model), expected);
    // The same read by eye. Equal texts keep the order they came in, either way; digits compare one
    // by one; an unaccented letter goes before the accented one; an empty text before one of
    // characters the language ignores.
    const QStringList shown = knownKeys(model);
    const auto inOrder = [&](QStringList ascendingOrder, const QList<QStringList> &equalGroups) {
        if (!ascending) {
            // Descending reverses the groups of equal texts, not what lies within each.
            QList<QStringList> groups = equalGroups;
            std::reverse(groups.begin(), groups.end());
            ascendingOrder.clear();
            for (const QStringList &group : groups)
                ascendingOrder += group;
        }
        QStringList seen;
        for (const QString &key : shown)
            if (ascendingOrder.contains(key))
                seen << key;
        return seen == ascendingOrder;
    };
    QVERIFY(inOrder({"3", "12", "1", "9"}, {{"3", "12"}, {"1", "9"}}));
    QVERIFY(inOrder({"2", "6", "10"}, {{"2", "6", "10"}}));
    QVERIFY(inOrder({"4", "13", "7"}, {{"4"}, {"13"}, {"7"}}));
    QVERIFY(inOrder({"14", "5", "8"}, {{"14"}, {"5", "8"}}));
    QVERIFY(inOrder({"20", "19"}, {{"20"}, {"19"}}));
    QCOMPARE(ascending ? shown.mid(0, 4) : shown.mid(shown.size() - 4),
             (ascending ? QStringList{"3", "12", "1", "9"} : QStringList{"1", "9", "3", "12"}));
}

void ListModelTest::sortAfterARefill_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("the same texts") << "same";
    QTest::newRow("the same texts in another order") << "reordered";
    QTest::newRow("one text changed") << "one changed";
    QTest::newRow("a few texts gone and a few new") << "some new";
    QTest::newRow("most texts new") << "most new";
    QTest::newRow("the other direction") << "descending";
    QTest::newRow("descending both times") << "descending twice";
    QTest::newRow("another language") << "Danish";
    QTest::newRow("a text changed after the sort") << "changed after sort";
    QTest::newRow("a long list") << "long";
}

// A list emptied to be filled again sorts its rows as a list filled afresh does.
void ListModelTest::sortAfterARefill() {
    QFETCH(QString, change);
    LanguageForTest inUse(QLocale(QLocale::English, QLocale::UnitedStates));
    const int filler = change == u"long" ? 25000 : 40;
    std::vector<int> first(std::size_t(KnownTexts.size()));
    std::iota(first.begin(), first.end(), 0);
    platform::ListModel model(6);
    addKnownTexts(model, first, filler);
    model.SortBy(1, change != u"descending twice");
    if (change == u"changed after sort")
        model.SetCell(5, 1, QStringLiteral("moved"));

    std::vector<int> second = first;
    if (change == u"reordered" || change == u"some new" || change == u"long" || change == u"descending twice") {
        std::mt19937 random(11);
        std::shuffle(second.begin(), second.end(), random);
    }
    model.ClearToRefill();
    if (change == u"Danish")
        QLocale::setDefault(QLocale(QLocale::Danish, QLocale::Denmark));
    addKnownTexts(model, second, filler);
    if (change == u"one changed") {
        model.SetCell(filler + 2, 1, QStringLiteral("Apple"));
    } else if (change == u"some new") {
        for (const int row : {filler, filler + 7, filler + 20})
            model.SetCell(row, 1, QStringLiteral("new ") + model.Cell(row, 1).toString().toUpper());
        model.RemoveRow(filler + 3);
        addRow(model, QStringLiteral("EMILE"));
        addRow(model, QString());
    } else if (change == u"most new") {
        for (int row = 0; row < model.Rows(); ++row)
            model.SetCell(row, 1, model.Cell(row, 1).toString() + u'!');
    }
    const bool ascending = !change.startsWith(u"descending");
    const QStringList expected = expectedKeys(model, ascending);

    model.SortBy(1, ascending);
    QCOMPARE(keys(model), expected);
}

TESSARY_TEST_MAIN(ListModelTest)
#include "tst_listmodel.moc"
