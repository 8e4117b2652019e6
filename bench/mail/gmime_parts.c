/* The peer of `wrenfold-mime parts --mbox` in C on GMime 3: every message
 * of an mbox read by GMime's parser, a line for each part as wrenfold-mime
 * writes it (message, IMAP number, type, charset, transfer encoding,
 * disposition, decoded size, filename; - for none). Each leaf's content is
 * decoded into a null stream, which counts it.
 *
 *   gmime-parts MAILBOX
 *   gmime-parts --message FILE   (one message, not a mailbox)
 */
#include <gmime/gmime.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>

static const char* or_none(const char* text) { return text != NULL && *text != '\0' ? text : "-"; }

static void child_number(const char* number, int index, char* out, size_t size) {
    size_t length = strlen(number);
    if (strcmp(number, "TEXT") == 0) {
        snprintf(out, size, "%d", index);
    } else if (length > 5 && strcmp(number + length - 5, ".TEXT") == 0) {
        snprintf(out, size, "%.*s.%d", (int)(length - 5), number, index);
    } else {
        snprintf(out, size, "%s.%d", number, index);
    }
}

static void line(long message, const char* number, GMimeObject* object, const char* encoding, long long size,
                 const char* filename) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    char* mime_type = g_mime_content_type_get_mime_type(type);
    const char* charset = g_mime_content_type_get_parameter(type, "charset");
    char sized[32] = "-";
    if (size >= 0) snprintf(sized, sizeof sized, "%lld", size);
    for (char* c = mime_type; *c != '\0'; ++c) *c = (char)g_ascii_tolower(*c);
    printf("%ld %s %s %s %s %s %s %s\n", message, number, mime_type, or_none(charset), encoding,
           or_none(g_mime_object_get_disposition(object)), sized, or_none(filename));
    g_free(mime_type);
}

/* A container's transfer encoding as its header names it. */
static const char* named_encoding(GMimeObject* object, char* out, size_t size) {
    const char* value = g_mime_object_get_header(object, "Content-Transfer-Encoding");
    if (value == NULL) return "7bit";
    while (*value == ' ' || *value == '\t') ++value;
    size_t n = 0;
    for (; value[n] != '\0' && value[n] != ' ' && value[n] != '\t' && value[n] != ';' && n + 1 < size; ++n) {
        out[n] = (char)g_ascii_tolower(value[n]);
    }
    out[n] = '\0';
    return n > 0 ? out : "7bit";
}

static void walk(long message, const char* number, GMimeObject* object) {
    char inner[256];
    char encoding[64];
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        line(message, number, object, named_encoding(object, encoding, sizeof encoding), -1, NULL);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
            child_number(number, i + 1, inner, sizeof inner);
            walk(message, inner, g_mime_multipart_get_part(multipart, i));
        }
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* body = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        line(message, number, object, named_encoding(object, encoding, sizeof encoding), -1, NULL);
        if (body != NULL && body->mime_part != NULL) {
            snprintf(inner, sizeof inner, "%s.%s", number, GMIME_IS_MULTIPART(body->mime_part) ? "TEXT" : "1");
            walk(message, inner, body->mime_part);
        }
    } else if (GMIME_IS_PART(object)) {
        GMimePart* part = GMIME_PART(object);
        GMimeContentEncoding encoding = g_mime_part_get_content_encoding(part);
        GMimeDataWrapper* content = g_mime_part_get_content(part);
        long long size = 0;
        if (content != NULL) {
            GMimeStream* null = g_mime_stream_null_new();
            g_mime_data_wrapper_write_to_stream(content, null);
            size = (long long)GMIME_STREAM_NULL(null)->written;
            g_object_unref(null);
        }
        const char* name =
            encoding == GMIME_CONTENT_ENCODING_DEFAULT ? "7bit" : g_mime_content_encoding_to_string(encoding);
        line(message, number, object, name, size, g_mime_part_get_filename(part));
    }
}

int main(int argc, char** argv) {
    const int one = argc == 3 && strcmp(argv[1], "--message") == 0;
    if (argc != 2 && !one) {
        fprintf(stderr, "usage: gmime-parts [--message] MAILBOX\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    g_mime_init();
    GMimeStream* stream = g_mime_stream_fs_open(path, O_RDONLY, 0, NULL);
    if (stream == NULL) {
        fprintf(stderr, "gmime-parts: %s: cannot open\n", path);
        return 1;
    }
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_format(parser, one ? GMIME_FORMAT_MESSAGE : GMIME_FORMAT_MBOX);
    long message = 0;
    while (!g_mime_parser_eos(parser)) {
        GMimeMessage* parsed = g_mime_parser_construct_message(parser, NULL);
        if (parsed == NULL) break;
        ++message;
        if (parsed->mime_part != NULL)
            walk(message, GMIME_IS_MULTIPART(parsed->mime_part) ? "TEXT" : "1", parsed->mime_part);
        g_object_unref(parsed);
        if (one) break;
    }
    g_object_unref(parser);
    g_object_unref(stream);
    g_mime_shutdown();
    return 0;
}
