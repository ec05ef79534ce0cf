// SPDX-FileCopyrightText: 2026 NorvakPackageManager contributors
// SPDX-License-Identifier: MIT

#include <norvakcrypto/ed25519.h>

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using nk::crypto::ed25519::PrivateKey;
using nk::crypto::ed25519::PublicKey;

namespace {

const QByteArray publicPrefix = QByteArray::fromHex("302a300506032b6570032100");
const QByteArray privatePrefix = QByteArray::fromHex("302e020100300506032b657004220420");

PublicKey publicKeyOf(const char *pointHex)
{
    return PublicKey::fromDER(publicPrefix + QByteArray::fromHex(pointHex));
}

PrivateKey privateKeyOf(const char *seedHex)
{
    return PrivateKey::fromPEM(
        "-----BEGIN PRIVATE KEY-----\n" + (privatePrefix + QByteArray::fromHex(seedHex)).toBase64()
        + "\n-----END PRIVATE KEY-----\n");
}

// One number of 32 little-endian bytes plus another, modulo 2 to the power of 256.
QByteArray sumOf(QByteArray number, const QByteArray &other)
{
    int carry = 0;
    for (int i = 0; i < number.size(); ++i) {
        carry += uchar(number.at(i)) + uchar(other.at(i));
        number[i] = char(carry);
        carry >>= 8;
    }
    return number;
}

const QByteArray groupOrder =
    QByteArray::fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");

} // namespace

class tst_Ed25519 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownSignatures_data();
    void knownSignatures();
    void rejectsChangedBits();
    void rejectsMalleableSignature();
    void rejectsSignatureOfWrongLength();
    void rejectsWeakOrMalformedPoint_data();
    void rejectsWeakOrMalformedPoint();
    void rejectsSmallOrderR();
    void rejectsDerOfAnotherShape_data();
    void rejectsDerOfAnotherShape();
    void readsArmour_data();
    void readsArmour();
    void readsPrivateKeyOfStandard();
    void rejectsPrivateKeyOfAnotherShape();
    void invalidKeysAnswerNothing();
    void generatedKeysDiffer();
    void sharedKeyVerifiesOnManyThreads();
};

void tst_Ed25519::knownSignatures_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QByteArray>("point");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signature");
    // RFC 8032, section 7.1.
    QTest::newRow("empty message")
        << QByteArray("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")
        << QByteArray("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a")
        << QByteArray()
        << QByteArray("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555"
                      "fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    QTest::newRow("one byte")
        << QByteArray("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb")
        << QByteArray("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c")
        << QByteArray("72")
        << QByteArray("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da0"
                      "85ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    QTest::newRow("two bytes")
        << QByteArray("c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7")
        << QByteArray("fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025")
        << QByteArray("af82")
        << QByteArray("6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac1"
                      "8ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a");
    QTest::newRow("a digest")
        << QByteArray("833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42")
        << QByteArray("ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf")
        << QByteArray("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                      "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f")
        << QByteArray("dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b5890"
                      "9351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704");
}

void tst_Ed25519::knownSignatures()
{
    QFETCH(QByteArray, seed);
    QFETCH(QByteArray, point);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signature);
    const PrivateKey key = privateKeyOf(seed.constData());
    QCOMPARE(key.publicKey().toDER(), publicPrefix + QByteArray::fromHex(point));
    QCOMPARE(key.sign(QByteArray::fromHex(message)).toHex(), signature);
    QVERIFY(publicKeyOf(point.constData())
                .verify(QByteArray::fromHex(signature), QByteArray::fromHex(message)));
}

void tst_Ed25519::rejectsChangedBits()
{
    const PrivateKey key = PrivateKey::generate();
    const QByteArray message("content");
    const QByteArray signature = key.sign(message);
    for (int bit = 0; bit < signature.size() * 8; ++bit) {
        QByteArray changed = signature;
        changed[bit / 8] = char(changed.at(bit / 8) ^ (1 << bit % 8));
        QVERIFY2(!key.publicKey().verify(changed, message), qPrintable(QString::number(bit)));
    }
    QVERIFY(!key.publicKey().verify(signature, "content "));
    QVERIFY(!PrivateKey::generate().publicKey().verify(signature, message));
}

void tst_Ed25519::rejectsMalleableSignature()
{
    // S + L satisfies the equation just as S does; only the check of its range tells them apart.
    const PrivateKey key = PrivateKey::generate();
    const QByteArray signature = key.sign("content");
    const QByteArray shifted = signature.left(32) + sumOf(signature.mid(32), groupOrder);
    QVERIFY(key.publicKey().verify(signature, "content"));
    QVERIFY(!key.publicKey().verify(shifted, "content"));
}

void tst_Ed25519::rejectsSignatureOfWrongLength()
{
    const PrivateKey key = PrivateKey::generate();
    const QByteArray signature = key.sign("content");
    QVERIFY(!key.publicKey().verify(QByteArray(), "content"));
    QVERIFY(!key.publicKey().verify(signature.left(63), "content"));
    QVERIFY(!key.publicKey().verify(signature + '\0', "content"));
    QVERIFY(!key.publicKey().verify(signature.toHex(), "content"));
}

void tst_Ed25519::rejectsWeakOrMalformedPoint_data()
{
    QTest::addColumn<QByteArray>("point");
    const auto row = [](const char *name, const char *hex) {
        QTest::newRow(name) << QByteArray(hex);
    };
    row("order 1", "0100000000000000000000000000000000000000000000000000000000000000");
    row("order 2", "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    row("order 4", "0000000000000000000000000000000000000000000000000000000000000000");
    row("order 4, other sign", "0000000000000000000000000000000000000000000000000000000000000080");
    row("order 8", "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05");
    row("order 8, another", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a");
    row("order 1, not reduced", "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    row("order 4, not reduced", "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    row("not on the curve", "0200000000000000000000000000000000000000000000000000000000000000");
}

void tst_Ed25519::rejectsWeakOrMalformedPoint()
{
    QFETCH(QByteArray, point);
    const PublicKey key = publicKeyOf(point.constData());
    QVERIFY(!key.isValid());
    // With a key of order 1 this one signature would fit every message.
    const QByteArray trivial = QByteArray(1, '\1') + QByteArray(63, '\0');
    QVERIFY(!key.verify(trivial, "whatever"));
}

void tst_Ed25519::rejectsSmallOrderR()
{
    const PrivateKey key = PrivateKey::generate();
    const QByteArray signature = key.sign("content");
    const QByteArray identity = QByteArray(1, '\1') + QByteArray(31, '\0');
    QVERIFY(!key.publicKey().verify(identity + signature.mid(32), "content"));
    QVERIFY(!key.publicKey().verify(identity + QByteArray(32, '\0'), "content"));
}

void tst_Ed25519::rejectsDerOfAnotherShape_data()
{
    QTest::addColumn<QByteArray>("der");
    const QByteArray point = PrivateKey::generate().publicKey().toDER().mid(12);
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("the bare point") << point;
    QTest::newRow("one byte short") << publicPrefix + point.left(31);
    QTest::newRow("one byte behind it") << publicPrefix + point + '\0';
    QTest::newRow("the point alone changed to another algorithm")
        << QByteArray::fromHex("302a300506032b656e032100") + point;
    for (int at = 0; at < publicPrefix.size(); ++at) {
        QByteArray prefix = publicPrefix;
        prefix[at] = char(prefix.at(at) ^ 1);
        QTest::addRow("byte %d of the prefix changed", at) << prefix + point;
    }
}

void tst_Ed25519::rejectsDerOfAnotherShape()
{
    QFETCH(QByteArray, der);
    QVERIFY(!PublicKey::fromDER(der).isValid());
}

void tst_Ed25519::readsArmour_data()
{
    QTest::addColumn<QByteArray>("pem");
    QTest::addColumn<bool>("valid");
    // RFC 8410, section 10.1.
    const QByteArray begin = "-----BEGIN PUBLIC KEY-----";
    const QByteArray body = "MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=";
    const QByteArray end = "-----END PUBLIC KEY-----";
    const auto row = [](const char *name, const QByteArray &pem, bool valid) {
        QTest::newRow(name) << pem << valid;
    };
    row("as written", begin + '\n' + body + '\n' + end + '\n', true);
    row("without the last line end", begin + '\n' + body + '\n' + end, true);
    row("CRLF", begin + "\r\n" + body + "\r\n" + end + "\r\n", true);
    row("empty lines behind it", begin + '\n' + body + '\n' + end + "\n\n\r\n", true);
    row("body on two lines", begin + '\n' + body.left(30) + '\n' + body.mid(30) + '\n' + end, true);
    row("nothing", "", false);
    row("no markers", body, false);
    row("all on one line", begin + body + end, false);
    row("end marker missing", begin + '\n' + body + '\n', false);
    row("markers only", begin + '\n' + end, false);
    row("another label", "-----BEGIN PRIVATE KEY-----\n" + body + "\n-----END PRIVATE KEY-----",
        false);
    row("labels differ", begin + '\n' + body + "\n-----END PRIVATE KEY-----", false);
    row("text in front", "key:\n" + begin + '\n' + body + '\n' + end, false);
    row("two blocks", begin + '\n' + body + '\n' + end + '\n' + begin + '\n' + body + '\n' + end,
        false);
    row("blank in the body", begin + '\n' + body.left(30) + ' ' + body.mid(30) + '\n' + end, false);
    row("foreign character", begin + '\n' + body.left(30) + '!' + body.mid(31) + '\n' + end, false);
    row("padding missing", begin + '\n' + body.left(59) + '\n' + end, false);
    row("stray bits in the padding", begin + '\n' + body.left(58) + "F=\n" + end, false);
    row("NUL behind it", begin + '\n' + body + '\n' + end + '\0', false);
}

void tst_Ed25519::readsArmour()
{
    QFETCH(QByteArray, pem);
    QFETCH(bool, valid);
    const PublicKey key = PublicKey::fromPEM(pem);
    QCOMPARE(key.isValid(), valid);
    if (valid) {
        QCOMPARE(
            key.toDER().toHex(),
            QByteArray("302a300506032b657003210019bf44096984cdfe8541bac167dc3b96"
                       "c85086aa30b6b6cb0c5c38ad703166e1"));
        QCOMPARE(key.toPEM().size(), 113);
        QCOMPARE(PublicKey::fromPEM(key.toPEM()).toDER(), key.toDER());
    }
}

void tst_Ed25519::readsPrivateKeyOfStandard()
{
    // RFC 8410, section 10.3; its public half stands in section 10.1.
    const QByteArray pem = "-----BEGIN PRIVATE KEY-----\n"
                           "MC4CAQAwBQYDK2VwBCIEINTuctv5E1hK1bbY8fdp+K06/nwoy/HU++CXqI9EdVhC\n"
                           "-----END PRIVATE KEY-----\n";
    const PrivateKey key = PrivateKey::fromPEM(pem);
    QVERIFY(key.isValid());
    QCOMPARE(key.toPEM(), pem);
    QCOMPARE(
        key.publicKey().toDER().toBase64(),
        QByteArray("MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE="));
}

void tst_Ed25519::rejectsPrivateKeyOfAnotherShape()
{
    const QByteArray pem = PrivateKey::generate().toPEM();
    QVERIFY(!PrivateKey::fromPEM(QByteArray()).isValid());
    QVERIFY(!PrivateKey::fromPEM(QByteArray(pem).replace("PRIVATE", "PUBLIC")).isValid());
    QVERIFY(!PrivateKey::fromPEM(QByteArray(pem).replace("MC4CAQAw", "MC4CAQEw")).isValid());
    QVERIFY(!PrivateKey::fromPEM(QByteArray(pem).remove(40, 4)).isValid());
    QVERIFY(!PublicKey::fromPEM(pem).isValid());
}

void tst_Ed25519::invalidKeysAnswerNothing()
{
    const PrivateKey none;
    QVERIFY(!none.isValid());
    QVERIFY(none.sign("content").isEmpty());
    QVERIFY(none.toPEM().isEmpty());
    QVERIFY(!none.publicKey().isValid());
    QVERIFY(PublicKey().toDER().isEmpty());
    QVERIFY(PublicKey().toPEM().isEmpty());
    QVERIFY(!PublicKey().verify(PrivateKey::generate().sign("content"), "content"));
}

void tst_Ed25519::generatedKeysDiffer()
{
    const PrivateKey key = PrivateKey::generate();
    QVERIFY(key.isValid());
    QVERIFY(key.toPEM() != PrivateKey::generate().toPEM());
    QCOMPARE(PrivateKey::fromPEM(key.toPEM()).publicKey().toDER(), key.publicKey().toDER());
}

void tst_Ed25519::sharedKeyVerifiesOnManyThreads()
{
    const PrivateKey key = PrivateKey::generate();
    const PublicKey publicKey = key.publicKey();
    std::atomic_int good{0};
    std::vector<std::thread> threads;
    for (int number = 0; number < 4; ++number)
        threads.emplace_back([&key, &publicKey, &good, number] {
            for (int i = 0; i < 50; ++i) {
                const QByteArray message = QByteArray::number(number * 50 + i);
                good += publicKey.verify(key.sign(message), message) ? 1 : 0;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(good.load(), 200);
}

QTEST_APPLESS_MAIN(tst_Ed25519)
#include "tst_ed25519.moc"
