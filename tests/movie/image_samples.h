// Small pictures for the image tests, native and Windows alike: both decoders must
// give the same pixels from them.
#pragma once

#include <string>

namespace movie::samples {

// 2 x 2: red, green / blue, white at half opacity.
inline const std::string kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAGUlEQVR4nAXBAQ0AAAjAINwsbvILImlH4h4/gAaBNbRWFQAAAABJRU5ErkJggg==";
// 8 x 8 of rgb(40, 160, 220).
inline const std::string kJpeg =
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBwkIBgcJBwYGCAsICQoKCgoKBggLDAsK"
    "DAkKCgr/2wBDAQICAgICAgUDAwUKBwYHCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgr/wAARCAAIAAgDAS"
    "IAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEI"
    "I0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpK"
    "Wmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL"
    "/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSE"
    "lKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk5ebn"
    "6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwC5RRRX9kH+fZ//2Q==";
// A PNG whose header says 100,000 x 100,000 pixels.
inline const std::string kHugePng =
    "iVBORw0KGgoAAAANSUhEUgABhqAAAYagCAYAAACoUgvIAAAAC0lEQVR4nGNggAEAAAoAAX+AdF4AAAAASUVORK5CYII=";

// A 100 x 100 movie whose one layer shows asset "pic" (`path`, `w` x `h`), moved by `at`.
inline std::string OneImage(const std::string& path, int w = 100, int h = 100, const std::string& at = "[0,0]") {
    return R"({"fr":30,"ip":0,"op":10,"w":100,"h":100,"assets":[{"id":"pic","w":)" + std::to_string(w) + R"(,"h":)" +
           std::to_string(h) + R"(,"u":"","p":")" + path + R"(","e":1}],
        "layers":[{"ty":2,"refId":"pic","ip":0,"op":10,"ks":{"p":{"a":0,"k":)" +
           at + R"(}}}]})";
}

}  // namespace movie::samples
