// SPDX-FileCopyrightText: 2026 NorvakPackageManager contributors
// SPDX-License-Identifier: MIT

#include "cataloguetree.h"
#include "ledger/ledgerreading.h"
#include "publish/layout.h"
#include "publish/publish.h"
#include "sources/signedcontent.h"
#include "support/testfiles.h"

#include <QTest>

using namespace nk::pm;
using namespace nk::pm::publisher;
using namespace nk::pm::test;
using nk::crypto::ed25519::PrivateKey;

/// The examples of docs/ledger-format.md are what the publisher writes.
class tst_LedgerFormatPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsWhatIsPublished_data();
    void showsWhatIsPublished();
};

namespace {

/// The key of a published test vector: everybody knows it.
PrivateKey knownKey(const char *seed)
{
    const QByteArray der =
        QByteArray::fromHex("302e020100300506032b657004220420") + QByteArray::fromHex(seed);
    return PrivateKey::fromPEM(
        "-----BEGIN PRIVATE KEY-----\n" + der.toBase64() + "\n-----END PRIVATE KEY-----\n");
}

const PrivateKey trustKey =
    knownKey("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const PrivateKey issuerKey =
    knownKey("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");

QByteArray publishedLedger(const CatalogueTree &tree, const QVector<Issuer> &issuers)
{
    QTemporaryDir directory;
    Progress progress;
    publish({tree.path(), directory.path(), issuers, trustKey.publicKey()}, progress);
    return readFile(Layout(directory.path()).ledgerFile());
}

QByteArray exampleLedger()
{
    CatalogueTree tree;
    tree.package("furniture/stool", R"({"title":"Hocker","type":"seat"})");
    tree.file("packages/furniture/stool/stool.txt", "three legs\n");
    tree.file("dictionary/chair.json", R"({"type":"noun","strings":{
        "de":[{"sg":"Stuhl","pl":"Stühle"}], "en":[{"sg":"chair","pl":"chairs"}]}})");
    tree.link("stool-is-chair", "stool", "is_a", "chair");
    const auto record = IssuerRecord::issue(issuerKey.publicKey(), "Studio", "", trustKey);
    return publishedLedger(tree, {{"", issuerKey, record}});
}

/// \a bytes as the page shows them.
QString dumpOf(const QByteArray &bytes)
{
    QString text;
    for (int i = 0; i < bytes.size(); i += 16) {
        const QByteArray line = bytes.mid(i, 16);
        text += QString("%1  %2  ").arg(i, 4, 16, QChar('0')).arg(QString(line.toHex(' ')), -47);
        for (const char c : line)
            text += c >= ' ' && c <= '~' ? QChar(c) : QChar('.');
        text += '\n';
    }
    return text;
}

} // namespace

void tst_LedgerFormatPage::showsWhatIsPublished_data()
{
    const QByteArray example = exampleLedger();
    const LedgerTables tables = readLedger(example).tables;
    QCOMPARE(tables.packages.size(), 1);
    const QByteArray signedText = signedContent(tables.packages[0], tables.types[0]);
    QTest::addColumn<QString>("block");
    QTest::newRow("The smallest ledger") << dumpOf(publishedLedger(CatalogueTree(), {}));
    QTest::newRow("A small ledger, byte by byte") << dumpOf(example);
    QTest::newRow("What an issuer signs") << QString(signedText) + '\n';
    QTest::newRow("What the trust key signs") << dumpOf(tables.issuers[0].publicKey.bytes());
}

/// Below the heading that gives the row its name, as the first block of code.
void tst_LedgerFormatPage::showsWhatIsPublished()
{
    const QString page = readFile(NKPM_SOURCE_DIR "/docs/ledger-format.md");
    const QString heading = QString("\n## %1\n").arg(QTest::currentDataTag());
    const int start = page.indexOf("```\n", page.indexOf(heading)) + 4;
    QTEST(page.mid(start, page.indexOf("```\n", start) - start), "block");
}

QTEST_GUILESS_MAIN(tst_LedgerFormatPage)
#include "tst_ledgerformatpage.moc"
