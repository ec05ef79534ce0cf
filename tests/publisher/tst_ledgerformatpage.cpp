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
    void initTestCase();
    void smallestLedger();
    void exampleLedger();
    void signedText();
    void signedBytesOfTheIssuer();

private:
    QString block(const QString &heading) const;

    QString m_page;
    QByteArray m_example;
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

QByteArray publishedLedger(const CatalogueTree &tree, const QVector<Issuer> &issuers)
{
    QTemporaryDir directory;
    Progress progress;
    const PrivateKey trustKey =
        knownKey("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const PublishReport report =
        publish({tree.path(), directory.path(), issuers, trustKey.publicKey()}, progress);
    return report.published ? readFile(Layout(directory.path()).ledgerFile()) : QByteArray();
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

void tst_LedgerFormatPage::initTestCase()
{
    m_page = readFile(NKPM_DOCS "/ledger-format.md");
    QVERIFY(!m_page.isEmpty());

    CatalogueTree tree;
    tree.package("furniture/stool", R"({"title":"Hocker","type":"seat"})");
    tree.file("packages/furniture/stool/stool.txt", "three legs\n");
    tree.file("dictionary/chair.json", R"({"type":"noun","strings":{
        "de":[{"sg":"Stuhl","pl":"Stühle"}], "en":[{"sg":"chair","pl":"chairs"}]}})");
    tree.link("stool-is-chair", "stool", "is_a", "chair");
    const PrivateKey trustKey =
        knownKey("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    const PrivateKey key =
        knownKey("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
    const IssuerRecord record = IssuerRecord::issue(key.publicKey(), "Studio", "", trustKey);
    m_example = publishedLedger(tree, {{"", key, record}});
    QVERIFY(!m_example.isEmpty());
}

/// The first code block below \a heading.
QString tst_LedgerFormatPage::block(const QString &heading) const
{
    const int start = m_page.indexOf("```\n", m_page.indexOf("\n## " + heading + '\n')) + 4;
    return m_page.mid(start, m_page.indexOf("```\n", start) - start);
}

void tst_LedgerFormatPage::smallestLedger()
{
    QCOMPARE(block("The smallest ledger"), dumpOf(publishedLedger(CatalogueTree(), {})));
}

void tst_LedgerFormatPage::exampleLedger()
{
    QCOMPARE(block("A small ledger, byte by byte"), dumpOf(m_example));
}

void tst_LedgerFormatPage::signedText()
{
    const LedgerTables tables = readLedger(m_example).tables;
    QCOMPARE(
        block("What an issuer signs").toUtf8().trimmed(),
        signedContent(tables.packages.at(0), tables.types.at(0)));
}

void tst_LedgerFormatPage::signedBytesOfTheIssuer()
{
    const LedgerTables tables = readLedger(m_example).tables;
    const QByteArray key = tables.issuers.at(0).publicKey.bytes();
    QCOMPARE(block("What the trust key signs"), dumpOf(key));
}

QTEST_GUILESS_MAIN(tst_LedgerFormatPage)
#include "tst_ledgerformatpage.moc"
