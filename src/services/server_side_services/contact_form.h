#pragma once

#include "core/network/multipart_form.h"
#include "models/contact.h"

// The ten text fields in which a customer or a supplier is created and updated on the server: an
// absent e-mail is sent as the empty text, the status as "1" or "0". No picture is sent.
class ContactForm {
public:
    static MultipartForm of(const Contact& contact);
};
