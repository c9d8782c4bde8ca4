# The menu items of `vantrel-tool check --json` output in the form the window test compares:
# item() writes an expected item with the defaults of a new one, strip() keeps the same fields of
# a saved one (a bitmap reduced to its size).

FIELDS = ("caption", "visible", "enabled", "checked", "default", "radioItem", "groupIndex", "break")


def item(caption, items=(), **props):
    record = {"caption": caption, "visible": True, "enabled": True, "checked": False,
              "default": False, "radioItem": False, "groupIndex": 0, "break": "mbNone",
              "bitmap": None}
    record.update(props)
    record["items"] = list(items)
    return record


def strip(record):
    kept = {key: record.get(key) for key in FIELDS}
    bitmap = record.get("bitmap")
    kept["bitmap"] = None if bitmap is None else {"width": bitmap.get("width"), "height": bitmap.get("height")}
    kept["items"] = [strip(child) for child in record.get("items", [])]
    return kept
