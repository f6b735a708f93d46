#pragma once
// Start-up of the pendra executable: what comes before there is an application (the arguments,
// the log, the instance lock, an update's trial), then the Application until quit.

#include <QString>

namespace pendra::app {

// What the program talks to: the company's server (none selects the demo back end), Google's
// sign-in, the key that signs updates, and certificate authorities trusted besides the system's
// (PEM text: a company server whose certificate an internal authority issued).
struct Servers {
    QString serverBaseUrl;
    QString oauthClientId;
    QString oauthClientSecret;
    QString signinDomain;
    QString googleAuthOrigin;
    QString googleTokenOrigin;
    QString updatePublicKey;
    QString trustedCertificates;
};

// The servers of the build settings.
Servers builtInServers();

int run(int argc, char** argv, const Servers& servers);

}  // namespace pendra::app
