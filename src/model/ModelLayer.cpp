// Menu model: components, menu items, outline, item paths, rebuild.
