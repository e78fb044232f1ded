#pragma once

// The two sheets and the statements each is read and written with.
struct Sheet {
    int tab; // the page of the main window's tab panel that shows it
    const char *table;
    const char *key;
    const char *select;
    const char *insert;
    const char *updateHead; // followed by the key's decimal text
    const char *deleteOne;  // "… WHERE key = ?"
    const char *deleteAll;
    const char *importInsert;
};

inline constexpr Sheet PasswordSheet{
    0,
    "tessary",
    "c1",
    "SELECT c1, info1, website1, username1, password1, dateentered1 FROM tessary",
    "INSERT INTO tessary (info1, website1, username1, password1, dateentered1) VALUES(?, ?, ?, ?, ?)",
    "UPDATE tessary SET info1 = ?, website1 = ?, username1 = ?, password1 = ?, dateentered1 = ? WHERE c1 = ",
    "DELETE FROM tessary WHERE c1 = ?",
    "DELETE FROM tessary",
    "INSERT INTO tessary (c1, info1, website1, username1, password1, dateentered1) VALUES(?, ?, ?, ?, ?, ?)",
};

inline constexpr Sheet TelephoneSheet{
    1,
    "telephone",
    "c2",
    "SELECT c2, tname1, tadd1, temail1, thomephone1, tmobile1 FROM telephone",
    "INSERT INTO telephone (tname1, tadd1, temail1, thomephone1, tmobile1) VALUES(?, ?, ?, ?, ?)",
    "UPDATE telephone SET tname1 = ?, tadd1 = ?, temail1 = ?, thomephone1 = ?, tmobile1 = ? WHERE c2 = ",
    "DELETE FROM telephone WHERE c2 = ?",
    "DELETE FROM telephone",
    "INSERT INTO telephone (c2, tname1, tadd1, temail1, thomephone1, tmobile1) VALUES(?, ?, ?, ?, ?, ?)",
};
