#pragma once

#include <QJsonObject>
#include <QString>

// The JSON body of the identity service's sign-in with an identity provider.
struct FirebaseSignInWithIdpRequest {
    QString postBody;    // "postBody": the form-encoded id_token and providerId
    QString requestURI;  // "requestUri"
    bool returnIdpCredential = true;
    bool returnSecureToken = true;

    QJsonObject toJson() const {
        return QJsonObject{{QStringLiteral("postBody"), postBody},
                           {QStringLiteral("requestUri"), requestURI},
                           {QStringLiteral("returnIdpCredential"), returnIdpCredential},
                           {QStringLiteral("returnSecureToken"), returnSecureToken}};
    }
};
