#pragma once

#include "Harness.h"

#include <QObject>
#include <QTest>

#include <memory>

class App;

namespace testing {

// Base of every test object: each test function runs in a fresh Harness `h`; whatever the test
// left unanswered or unchecked fails it.
class TestCase : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<Harness> h;

private slots:
    void init();
    void cleanup();
};

// The application object every test executable runs under.
int runTests(QObject *tests, int argc, char **argv);

} // namespace testing

#define TESSARY_TEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char **argv) {                                                                                  \
        TestClass tests;                                                                                               \
        return testing::runTests(&tests, argc, argv);                                                                  \
    }
