// Component stream engine: writer, reader, class descriptions (sources land beside this file).
