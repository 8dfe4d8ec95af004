// CURLPost: an HTTP transfer with URL-encoded form fields. With fields the request is a
// POST of "name=value&name=value"; without, it stays a GET.
#pragma once

#include "game/net/curlObject.h"

#include <string>

class CURLPost : public CURLObject {
public:
    DECLARE_CONOBJECT(CURLPost, CURLObject);

    bool start() override;

    // Replaces the whole body text as it is (already encoded); refused while running.
    bool setPostFields(const char* text);
    // URL-escapes both texts and appends them as name=value.
    bool addPostField(const char* name, const char* value);
    const char* getPostFields() const { return mPostFields.c_str(); }

protected:
    // Puts this start's request body on the handle; false refuses the start.
    virtual bool applyRequestBody();

private:
    std::string mPostFields; // empty: none
};
