// SPDX-FileCopyrightText: 2026 NorvakPackageManager contributors
// SPDX-License-Identifier: MIT

#include "commandline.h"

#include "parsefault.h"

#include "sources/trustkey.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

namespace nk::pm::publisher {

namespace {

using Command = decltype(Invocation::command);
/// Makes the chosen command once everything is parsed.
using Finish = std::function<Command()>;

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QStringList texts(const std::vector<std::string> &values)
{
    QStringList result;
    for (const std::string &value : values)
        result.append(text(value));
    return result;
}

CLI::App &addCommand(CLI::App &app, const char *name, const char *summary, const char *footer)
{
    CLI::App *command = app.add_subcommand(name, summary);
    command->footer(footer);
    command->fallthrough();
    return *command;
}

void addTrustOption(CLI::App &command, std::string &value)
{
    command
        .add_option(
            "--trust", value,
            "The public trust key, in PEM, that the readers were built with; without this option "
            "the one that nkledger itself was built with")
        ->type_name("FILE");
}

void addLinksOption(CLI::App &command, bool &value)
{
    command.add_flag(
        "--follow-links", value,
        "Take what symbolic links lead to out of the catalogue; without this option they are "
        "errors");
}

Finish addKeygen(CLI::App &app)
{
    auto name = std::make_shared<std::string>();
    CLI::App &command = addCommand(
        app, "keygen", "Make a key pair, for a trust key or an issuer",
        "Writes NAME-private.pem, which only you may read, and NAME.pem. Neither may exist yet.\n"
        "\n"
        "Examples:\n"
        "  nkledger keygen trust\n"
        "  nkledger keygen studio");
    command.add_option("NAME", *name, "Path of the files, without their ends")
        ->required()
        ->check([](const std::string &value) {
            return value.empty() || value.back() == '/' ? "names no file" : std::string();
        });
    return [name] { return KeygenOptions{text(*name)}; };
}

Finish addIssue(CLI::App &app)
{
    struct Values
    {
        std::string issuer, trust, output;
        std::vector<std::string> labels;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "issue", "Let the trust key allow an issuer to sign packages",
        "Writes the issuer record NAME-issuer.json beside the issuer's key NAME.pem.\n"
        "\n"
        "Example:\n"
        "  nkledger issue studio.pem --trust trust-private.pem --label Studio \\\n"
        "      --label studio@example.org");
    command.add_option("KEY", values->issuer, "The issuer's public key, in PEM")->required();
    command.add_option("--trust", values->trust, "The private trust key, in PEM")
        ->required()
        ->type_name("FILE");
    command
        .add_option(
            "--label", values->labels,
            "What readers call the issuer in their logs; once or twice, not signed")
        ->required()
        ->expected(1)
        ->take_all()
        ->type_name("TEXT");
    command.add_option("--output", values->output, "Another place for the issuer record")
        ->type_name("FILE");
    return [values] {
        return IssueOptions{
            text(values->issuer), text(values->trust), texts(values->labels), text(values->output)};
    };
}

Finish addCheck(CLI::App &app)
{
    struct Values
    {
        std::string catalogue;
        bool strict = false, followLinks = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "check", "Say all that is wrong with a catalogue",
        "Examples:\n"
        "  nkledger check catalogue\n"
        "  nkledger check catalogue --strict");
    command.add_option("CATALOGUE_DIR", values->catalogue, "The directory with \"packages\"")
        ->required();
    command.add_flag("--strict", values->strict, "Take warnings for errors");
    addLinksOption(command, values->followLinks);
    return [values] {
        return CheckOptions{text(values->catalogue), values->strict, values->followLinks};
    };
}

Finish addPublish(CLI::App &app)
{
    struct Values
    {
        std::string catalogue, target, trust;
        std::vector<std::string> issuers;
        bool followLinks = false, force = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "publish", "Sign a catalogue and write it for a web server",
        "KEY is the private key NAME-private.pem of an issuer, whose record NAME-issuer.json lies\n"
        "beside it. With TYPE= it signs packages of that type and the types below it, without it\n"
        "all that no other issuer signs.\n"
        "An error leaves the publication as it was.\n"
        "\n"
        "Examples:\n"
        "  nkledger publish catalogue public --issuer studio-private.pem\n"
        "  nkledger publish catalogue public --issuer studio-private.pem \\\n"
        "      --issuer sounds=sound-team-private.pem");
    command.add_option("CATALOGUE_DIR", values->catalogue, "The directory with \"packages\"")
        ->required();
    command.add_option("OUT_DIR", values->target, "What the web server serves")->required();
    command.add_option("--issuer", values->issuers, "Who signs; repeatable")
        ->required()
        ->expected(1)
        ->take_all()
        ->type_name("[TYPE=]KEY");
    addTrustOption(command, values->trust);
    addLinksOption(command, values->followLinks);
    command.add_flag(
        "--force", values->force,
        "Publish also in a directory that holds other things and no publication yet");
    return [values] {
        return PublishOptions{text(values->catalogue), text(values->target), texts(values->issuers),
                              text(values->trust),     values->followLinks,  values->force};
    };
}

Finish addPrune(CLI::App &app)
{
    struct Values
    {
        std::string publication;
        bool dryRun = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "prune", "Remove the files of a publication that its ledger doesn't name",
        "Publishing removes nothing, since clients may still follow the ledger before. Prune some\n"
        "time later; a day is plenty.\n"
        "\n"
        "Example:\n"
        "  nkledger prune public --dry-run");
    command.add_option("OUT_DIR", values->publication, "A publication's directory")->required();
    command.add_flag("--dry-run", values->dryRun, "Only say what would be removed");
    return [values] { return PruneOptions{text(values->publication), values->dryRun}; };
}

constexpr char ledgerHelp[] =
    "A publication's directory, a ledger file, or a client's file \"ledger\"";

Finish addInspect(CLI::App &app)
{
    struct Values
    {
        std::string ledger;
        std::vector<std::string> ids;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "inspect", "Show what a ledger holds",
        "Checks no signature; see verify.\n"
        "\n"
        "Examples:\n"
        "  nkledger inspect public\n"
        "  nkledger inspect public armchair-nora\n"
        "  nkledger inspect public --json");
    command.add_option("LEDGER", values->ledger, ledgerHelp)->required();
    command.add_option("ID", values->ids, "Only these packages and keywords, in full");
    return [values] { return InspectOptions{text(values->ledger), texts(values->ids)}; };
}

Finish addVerify(CLI::App &app)
{
    struct Values
    {
        std::string ledger, trust;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "verify", "Check all signatures of a ledger, and a publication's files",
        "Says of each record what is wrong with it; readers refuse the ledger whole and don't.\n"
        "\n"
        "Examples:\n"
        "  nkledger verify public\n"
        "  nkledger verify ledger.bin --trust trust.pem");
    command.add_option("LEDGER", values->ledger, ledgerHelp)->required();
    addTrustOption(command, values->trust);
    return [values] { return VerifyOptions{text(values->ledger), text(values->trust)}; };
}

Finish addDiff(CLI::App &app)
{
    struct Values
    {
        std::string before, after;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "diff", "Show in what two ledgers differ",
        "Example:\n"
        "  nkledger diff yesterday/public public");
    command.add_option("A", values->before, ledgerHelp)->required();
    command.add_option("B", values->after, "Another one")->required();
    return [values] { return DiffOptions{text(values->before), text(values->after)}; };
}

Finish addServe(CLI::App &app)
{
    struct Values
    {
        std::string publication;
        int port = 0;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "serve", "Serve a publication on this machine, for development",
        "Listens on the loopback interface only, until it is interrupted. The first line of its\n"
        "output is the address that clients take as the service's.\n"
        "\n"
        "Example:\n"
        "  nkledger serve public --port 8080");
    command.add_option("OUT_DIR", values->publication, "A publication's directory")->required();
    command.add_option("--port", values->port, "The port; without it, any that is free")
        ->check(CLI::Range(0, 65535))
        ->type_name("PORT");
    return [values] { return ServeOptions{text(values->publication), values->port}; };
}

Finish addNginxConfig(CLI::App &app)
{
    struct Values
    {
        std::string publication, listen = "80", serverName = "_", prefix;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "nginx-config", "Print the configuration with which nginx serves a publication",
        "Example:\n"
        "  nkledger nginx-config /srv/catalogue --server-name catalogue.example.org \\\n"
        "      > /etc/nginx/conf.d/catalogue.conf");
    command.add_option("OUT_DIR", values->publication, "A publication's directory")->required();
    command.add_option("--listen", values->listen, "Address, port or socket, as nginx takes it")
        ->capture_default_str()
        ->type_name("ADDRESS");
    command.add_option("--server-name", values->serverName, "The server's names")
        ->capture_default_str()
        ->type_name("NAME");
    command
        .add_option(
            "--prefix", values->prefix, "Path of the service's address, for example /catalogue")
        ->type_name("PATH");
    return [values] {
        return NginxOptions{
            text(values->publication), text(values->listen), text(values->serverName),
            text(values->prefix)};
    };
}

Finish addCouchPush(CLI::App &app)
{
    struct Values
    {
        std::string catalogue, database;
        bool followLinks = false;
    };
    auto values = std::make_shared<Values>();
    CLI::App &command = addCommand(
        app, "couch-push", "Make a CouchDB database hold a catalogue",
        "Puts the view in place, sends packages with their files, keywords and links that "
        "changed,\n"
        "and removes those that are gone. Makes the database if there is none. A user stands in\n"
        "DB_URL or in the environment variables NKPM_COUCHDB_USER and NKPM_COUCHDB_PASSWORD.\n"
        "\n"
        "Example:\n"
        "  nkledger couch-push catalogue http://admin:secret@127.0.0.1:5984/catalogue");
    command.add_option("CATALOGUE_DIR", values->catalogue, "The directory with \"packages\"")
        ->required();
    command.add_option("DB_URL", values->database, "The database")->required();
    addLinksOption(command, values->followLinks);
    return [values] {
        return CouchPushOptions{
            text(values->catalogue), text(values->database), values->followLinks};
    };
}

} // namespace

std::variant<Invocation, ExitCode> parseCommandLine(int argc, const char *const *argv)
{
    CLI::App app(
        "Publishes catalogues of packages, and looks into what was published.", "nkledger");
    bool json = false;
    app.add_flag("--json", json, "Print JSON");
    app.set_version_flag(
        "--version", ledger::trustsDevelopmentKey() ? "nkledger " NKPM_VERSION
                                                      " (trusts the development key)"
                                                    : "nkledger " NKPM_VERSION);
    app.footer("Exit codes: 0 fine, 1 it could not be done or something is wrong with what was\n"
               "looked at, 2 wrong usage.\n"
               "\n"
               "First steps:\n"
               "  nkledger keygen trust\n"
               "  nkledger keygen studio\n"
               "  nkledger issue studio.pem --trust trust-private.pem --label Studio\n"
               "  nkledger publish catalogue public --issuer studio-private.pem --trust trust.pem\n"
               "  nkledger serve public");
    app.require_subcommand(1);
    const std::vector<std::pair<const char *, Finish>> commands{
        {"keygen", addKeygen(app)},        {"issue", addIssue(app)},
        {"check", addCheck(app)},          {"publish", addPublish(app)},
        {"prune", addPrune(app)},          {"inspect", addInspect(app)},
        {"verify", addVerify(app)},        {"diff", addDiff(app)},
        {"serve", addServe(app)},          {"nginx-config", addNginxConfig(app)},
        {"couch-push", addCouchPush(app)},
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        return explainFault(app, error, argc, argv);
    }
    Invocation invocation;
    invocation.json = json;
    for (const auto &[name, finish] : commands) {
        if (app.got_subcommand(name))
            invocation.command = finish();
    }
    return invocation;
}

} // namespace nk::pm::publisher
